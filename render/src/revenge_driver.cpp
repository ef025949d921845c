#include "qaw/render/revenge_driver.h"

#include <librevenge/librevenge.h>

#include <algorithm>

#include "qaw/render/page_layout.h"
#include "qaw/render/paragraph_layout.h"

namespace qaw::render {
namespace {

constexpr double kTwipsPerInch = static_cast<int>(QAW_TWIPS_PER_INCH);
// The height of a line of the monospaced face at its natural spacing, in its size: that of
// Courier New and of its metric twin Liberation Mono (ascent and descent of 2320 in 2048).
constexpr double kFaceLineHeight = 2320.0 / 2048.0;

double inches(std::int32_t twips) {
    return twips / kTwipsPerInch;
}

librevenge::RVNGPropertyListVector tabStops() {
    constexpr int kStops = 12;
    constexpr double kEveryInches =
        kTabStopColumns * static_cast<int>(QAW_TWIPS_PER_COLUMN) / kTwipsPerInch;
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

// A named style for each selector, which every text of that selector stands in: one place
// to restyle it.
librevenge::RVNGPropertyList selectorProperties(std::uint32_t selector, const Faces &faces) {
    librevenge::RVNGPropertyList span;
    span.insert("style:display-name", ("Selector " + std::to_string(selector)).c_str());
    span.insert("style:font-name", std::string(faces.face(selector)).c_str());
    span.insert("fo:font-size", kFontSizePoints, librevenge::RVNG_POINT);
    return span;
}

// Offsets and size of raised and lowered text, in percent of the text's size.
std::string textPosition(int shiftPercent) {
    return std::to_string(shiftPercent) + "% " + std::to_string(kScriptSizePercent) + "%";
}

// The attributes, inside the selector's span: they name no face, so the selector's style
// decides it.
librevenge::RVNGPropertyList attributeProperties(const host::AttributeSet &on) {
    using host::Attribute;
    librevenge::RVNGPropertyList span;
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
        span.insert("style:text-position", textPosition(kSuperscriptRisePercent).c_str());
    } else if (on.has(Attribute::Subscript)) {
        span.insert("style:text-position", textPosition(-kSubscriptDropPercent).c_str());
    }
    return span;
}

}  // namespace

bool RevengeDriver::startsWithCharacter(const host::Piece &piece) const {
    if (piece.kind != host::PieceKind::Text || piece.text.empty()) return false;
    const std::string first = codePage_.toUtf8(std::string_view(piece.text).substr(0, 1));
    return first != " ";
}

RevengeDriver::RevengeDriver(librevenge::RVNGTextInterface &target, const CodePage &codePage,
                             const Faces &faces)
    : target_(target), codePage_(codePage), faces_(faces) {}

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
    // LibreOffice sets a fixed line's text at four fifths of its height, and keeps a
    // proportional line's text at the top, its extra below: single lines are fixed, so that
    // six make an inch, and wider ones proportional to the face's own line height.
    if (const std::uint32_t slot = lineSlotTwips(properties.spacing); slot <= kSingleLineTwips) {
        list->insert("fo:line-height", slot / 20.0, librevenge::RVNG_POINT);
    } else {
        list->insert("fo:line-height", slot / (kFontSizeTwips * kFaceLineHeight),
                     librevenge::RVNG_PERCENT);
    }
    list->insert("style:tab-stops", tabStops());
    if (breakBefore) list->insert("fo:break-before", "page");
    return *list;
}

const librevenge::RVNGPropertyList &RevengeDriver::attributeList(const host::AttributeSet &on) {
    std::unique_ptr<librevenge::RVNGPropertyList> &list = attributeLists_[on.bits()];
    if (!list) list = std::make_unique<librevenge::RVNGPropertyList>(attributeProperties(on));
    return *list;
}

void RevengeDriver::openSelector(std::uint32_t number) {
    const std::uint32_t selector = Faces::selector(number);
    if (selector == openSelector_) return;
    closeSelector();
    std::unique_ptr<librevenge::RVNGPropertyList> &list = selectorLists_[selector - 1];
    if (!list) {
        list = std::make_unique<librevenge::RVNGPropertyList>(selectorProperties(selector, faces_));
    }
    target_.openSpan(*list);
    openSelector_ = selector;
}

void RevengeDriver::closeSelector() {
    if (openSelector_ == 0) return;
    target_.closeSpan();
    openSelector_ = 0;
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
            closeSelector();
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
        openSelector(piece.properties.font);
        const bool attributes = !piece.properties.attributes.empty();
        if (attributes) target_.openSpan(attributeList(piece.properties.attributes));
        if (piece.kind == host::PieceKind::Tab) {
            target_.insertTab();
            afterCharacter_ = false;
        } else {
            insertText(piece.text, i + 1 < pieces.size() && startsWithCharacter(pieces[i + 1]));
        }
        if (attributes) target_.closeSpan();
    }
    closeSelector();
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
