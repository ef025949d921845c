#include "qaw/render/revenge_driver.h"

#include <librevenge/librevenge.h>

namespace qaw::render {
namespace {

constexpr double kTwipsPerInch = static_cast<int>(QAW_TWIPS_PER_INCH);
constexpr double kSingleSpacingTwips = static_cast<int>(QAW_TWIPS_PER_LINE_STEP);

double inches(std::int32_t twips) {
    return twips / kTwipsPerInch;
}

// Tab stops every eight columns, as on the screen the documents were typed at.
librevenge::RVNGPropertyListVector tabStops() {
    constexpr int kStops = 12;
    constexpr double kEveryInches = 8 * static_cast<int>(QAW_TWIPS_PER_COLUMN) / kTwipsPerInch;
    librevenge::RVNGPropertyListVector stops;
    for (int n = 1; n <= kStops; ++n) {
        librevenge::RVNGPropertyList stop;
        stop.insert("style:position", n * kEveryInches, librevenge::RVNG_INCH);
        stop.insert("style:type", "left");
        stops.append(stop);
    }
    return stops;
}

const char *alignmentName(host::Alignment alignment) {
    switch (alignment) {
        case host::Alignment::Right:
            return "right";
        case host::Alignment::Center:
            return "center";
        case host::Alignment::Left:
            break;
    }
    return "left";
}

librevenge::RVNGPropertyList pageProperties() {
    librevenge::RVNGPropertyList page;
    page.insert("fo:page-width", 8.5, librevenge::RVNG_INCH);
    page.insert("fo:page-height", 11.0, librevenge::RVNG_INCH);
    // Left indents arrive as columns from the paper's edge, so the page adds no margin of
    // its own there; right indents count back from the document's right margin.
    page.insert("fo:margin-left", 0.0, librevenge::RVNG_INCH);
    page.insert("fo:margin-right", 1.0, librevenge::RVNG_INCH);
    page.insert("fo:margin-top", 1.0, librevenge::RVNG_INCH);
    page.insert("fo:margin-bottom", 1.0, librevenge::RVNG_INCH);
    return page;
}

librevenge::RVNGPropertyList spanProperties(const host::CharacterProperties &properties) {
    using host::Attribute;
    const host::AttributeSet &on = properties.attributes;
    librevenge::RVNGPropertyList span;
    span.insert("style:font-name", std::string(fontName(properties.font)).c_str());
    span.insert("fo:font-size", kFontSizePoints, librevenge::RVNG_POINT);
    if (on.has(Attribute::Bold)) span.insert("fo:font-weight", "bold");
    if (on.has(Attribute::Italic)) span.insert("fo:font-style", "italic");
    if (on.has(Attribute::Underline)) {
        span.insert("style:text-underline-type", "single");
        span.insert("style:text-underline-style", "solid");
    }
    if (on.has(Attribute::Strike)) {
        span.insert("style:text-line-through-type", "single");
        span.insert("style:text-line-through-style", "solid");
    }
    if (on.has(Attribute::Superscript)) {
        span.insert("style:text-position", "super 58%");
    } else if (on.has(Attribute::Subscript)) {
        span.insert("style:text-position", "sub 58%");
    }
    return span;
}

}  // namespace

void RevengeDriver::begin() {
    if (begun_) return;
    begun_ = true;
    target_.setDocumentMetaData(librevenge::RVNGPropertyList());
    target_.startDocument(librevenge::RVNGPropertyList());
    target_.openPageSpan(pageProperties());
}

void RevengeDriver::openParagraph(const host::ParagraphProperties &properties) {
    librevenge::RVNGPropertyList paragraph;
    paragraph.insert("fo:margin-left", inches(properties.indents.left), librevenge::RVNG_INCH);
    paragraph.insert("fo:margin-right", inches(properties.indents.right), librevenge::RVNG_INCH);
    paragraph.insert("fo:text-indent", inches(properties.indents.first - properties.indents.left),
                     librevenge::RVNG_INCH);
    paragraph.insert("fo:text-align", alignmentName(properties.alignment));
    paragraph.insert("fo:line-height", properties.spacing / kSingleSpacingTwips,
                     librevenge::RVNG_PERCENT);
    paragraph.insert("style:tab-stops", tabStops());
    if (breakPending_) paragraph.insert("fo:break-before", "page");
    breakPending_ = false;
    target_.openParagraph(paragraph);
}

void RevengeDriver::paragraph(const host::Paragraph &paragraph) {
    begin();
    bool open = false;
    bool broken = false;  // the paragraph held a page break
    for (const host::Piece &piece : paragraph.pieces) {
        if (piece.kind == host::PieceKind::PageBreak) {
            if (open) target_.closeParagraph();
            open = false;
            broken = true;
            breakPending_ = true;
            continue;
        }
        if (!open) openParagraph(paragraph.properties);
        open = true;
        target_.openSpan(spanProperties(piece.properties));
        if (piece.kind == host::PieceKind::Tab) {
            target_.insertTab();
        } else {
            std::string utf8;
            replaced_ += codePage_.append(
                std::span(reinterpret_cast<const std::uint8_t *>(piece.text.data()),
                          piece.text.size()),
                utf8);
            target_.insertText(librevenge::RVNGString(utf8.c_str()));
        }
        target_.closeSpan();
    }
    // An empty paragraph is a blank line; the empty rest after a page break is not.
    if (!open && !broken) {
        openParagraph(paragraph.properties);
        if (breakEmptyParagraphs_) target_.insertLineBreak();
        open = true;
    }
    if (open) target_.closeParagraph();
}

void RevengeDriver::finish() {
    if (finished_) return;
    begin();
    finished_ = true;
    target_.closePageSpan();
    target_.endDocument();
}

}  // namespace qaw::render
