#include "qaw/render/revenge_driver.h"

#include <librevenge/librevenge.h>

#include <algorithm>

#include "after_break.h"
#include "qaw/render/page_layout.h"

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

librevenge::RVNGPropertyList pageProperties() {
    librevenge::RVNGPropertyList page;
    page.insert("fo:page-width", kPage.width, librevenge::RVNG_INCH);
    page.insert("fo:page-height", kPage.height, librevenge::RVNG_INCH);
    page.insert("fo:margin-left", kPage.marginLeft, librevenge::RVNG_INCH);
    page.insert("fo:margin-right", kPage.marginRight, librevenge::RVNG_INCH);
    page.insert("fo:margin-top", kPage.marginTop, librevenge::RVNG_INCH);
    page.insert("fo:margin-bottom", kPage.marginBottom, librevenge::RVNG_INCH);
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

bool RevengeDriver::startsWithCharacter(const host::Piece &piece) const {
    if (piece.kind != host::PieceKind::Text || piece.text.empty()) return false;
    const std::string first = codePage_.toUtf8(std::string_view(piece.text).substr(0, 1));
    return first != " ";
}

RevengeDriver::RevengeDriver(librevenge::RVNGTextInterface &target, const CodePage &codePage)
    : target_(target), codePage_(codePage) {}

RevengeDriver::~RevengeDriver() = default;

void RevengeDriver::begin(std::string_view title, std::string_view generator) {
    if (begun_) return;
    begun_ = true;
    librevenge::RVNGPropertyList meta;
    if (!title.empty()) meta.insert("dc:title", std::string(title).c_str());
    if (!generator.empty()) meta.insert("meta:generator", std::string(generator).c_str());
    target_.setDocumentMetaData(meta);
    target_.startDocument(librevenge::RVNGPropertyList());
    target_.openPageSpan(pageProperties());
}

const librevenge::RVNGPropertyList &RevengeDriver::paragraphList(
    const host::ParagraphProperties &properties, bool breakBefore) {
    const ParagraphKey key{properties.indents.left,  properties.indents.right,
                           properties.indents.first, properties.alignment,
                           properties.spacing,       breakBefore};
    std::unique_ptr<librevenge::RVNGPropertyList> &list = paragraphLists_[key];
    if (list) return *list;
    list = std::make_unique<librevenge::RVNGPropertyList>();
    list->insert("fo:margin-left", inches(properties.indents.left), librevenge::RVNG_INCH);
    list->insert("fo:margin-right", inches(properties.indents.right), librevenge::RVNG_INCH);
    list->insert("fo:text-indent", inches(properties.indents.first - properties.indents.left),
                 librevenge::RVNG_INCH);
    list->insert("fo:text-align", std::string(textAlignName(properties.alignment)).c_str());
    list->insert("fo:line-height", properties.spacing / kSingleSpacingTwips,
                 librevenge::RVNG_PERCENT);
    list->insert("style:tab-stops", tabStops());
    if (breakBefore) list->insert("fo:break-before", "page");
    return *list;
}

const librevenge::RVNGPropertyList &RevengeDriver::spanList(
    const host::CharacterProperties &properties) {
    std::unique_ptr<librevenge::RVNGPropertyList> &list =
        spanLists_[SpanKey{properties.attributes.bits(), properties.font}];
    if (!list) list = std::make_unique<librevenge::RVNGPropertyList>(spanProperties(properties));
    return *list;
}

void RevengeDriver::openParagraph(const host::ParagraphProperties &properties) {
    target_.openParagraph(paragraphList(properties, breakPending_));
    breakPending_ = false;
    afterCharacter_ = false;
}

void RevengeDriver::flushText() {
    if (pending_.empty()) return;
    target_.insertText(librevenge::RVNGString(pending_.c_str()));
    pending_.clear();
}

// A space stays a plain space only between two characters; every other space (a run's
// others, one at the paragraph's start or end, next to a tab) goes as insertSpace, which the
// target writes so that no reader folds or drops it. characterFollows: the next piece of
// the paragraph starts with a character other than a space.
void RevengeDriver::insertText(std::string_view bytes, bool characterFollows) {
    utf8_.clear();
    replaced_ += codePage_.append(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), utf8_);
    const std::string_view text = utf8_;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t spaces = text.find(' ', at);
        const std::size_t stop = spaces == std::string_view::npos ? text.size() : spaces;
        if (stop > at) {
            pending_.append(text.substr(at, stop - at));
            afterCharacter_ = true;
            at = stop;
            continue;
        }
        const std::size_t end = std::min(text.find_first_not_of(' ', at), text.size());
        std::size_t run = end - at;
        if (afterCharacter_ && (end < text.size() || characterFollows)) {
            pending_ += ' ';
            --run;
        }
        if (run > 0) {
            flushText();
            for (; run > 0; --run) target_.insertSpace();
        }
        afterCharacter_ = false;
        at = end;
    }
    flushText();
}

void RevengeDriver::paragraph(const host::Paragraph &paragraph) {
    begin();
    bool open = false;
    bool broken = false;   // the paragraph held a page break
    bool written = false;  // text or a tab of the paragraph went before
    const std::vector<host::Piece> &pieces = paragraph.pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const host::Piece &piece = pieces[i];
        if (piece.kind == host::PieceKind::PageBreak) {
            if (open) target_.closeParagraph();
            open = false;
            broken = true;
            blankPage();
            breakPending_ = true;
            continue;
        }
        if (!open) {
            openParagraph(written ? afterBreak(paragraph.properties) : paragraph.properties);
        }
        open = true;
        written = true;
        target_.openSpan(spanList(piece.properties));
        if (piece.kind == host::PieceKind::Tab) {
            target_.insertTab();
            afterCharacter_ = false;
        } else {
            insertText(piece.text, i + 1 < pieces.size() && startsWithCharacter(pieces[i + 1]));
        }
        target_.closeSpan();
    }
    // An empty paragraph is a blank line; the empty rest after a page break is not (the
    // break's paragraph comes with the next text).
    if (!open && !broken) {
        openParagraph(paragraph.properties);
        open = true;
    }
    if (open) target_.closeParagraph();
}

// A page break that meets another, or the end, before any text: the page it began stays
// blank, and an empty paragraph keeps it.
void RevengeDriver::blankPage() {
    if (!breakPending_) return;
    openParagraph(host::ParagraphProperties{});
    target_.closeParagraph();
}

void RevengeDriver::finish() {
    if (finished_) return;
    begin();
    finished_ = true;
    blankPage();
    target_.closePageSpan();
    target_.endDocument();
}

}  // namespace qaw::render
