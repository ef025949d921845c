// How every output lays out a paragraph's format: the one model that HTML, the ODT and the
// viewer follow, so that a document looks the same in each. The viewer's build reads the
// numbers below from this file (each "inline constexpr int kName = N;" on a line of its own).
//
// - The text is set at the size that gives ten columns an inch in a monospaced face; a
//   single line is one line step (six lines an inch), as on the printers the documents
//   were written for.
// - A line's slot is the paragraph's spacing. Its text stands where a single line's does,
//   at the top of the slot; the rest of the slot is blank below it. So a double-spaced
//   paragraph starts right under the paragraph before it, and ends with a blank line.
// - Tabs stop every kTabStopColumns columns from the paragraph's left indent.
// - Raised and lowered text is set at kScriptSizePercent of the size, its baseline moved by
//   a percentage of the size: small enough that it reaches no further up or down than the
//   line's own text, so that it never touches the next line.
// - A hard page break takes one single line on the screen, a rule across the whole page;
//   the text after it inside a paragraph goes on at the paragraph's left indent, as its
//   other lines do.
// - Indents stay on the page's text area, whatever the document says (a damaged one, or one
//   of another program, may say anything): the left and first-line indents no less than 0,
//   the right no less than 0, none past the text's width less kNarrowestLineColumns, and
//   where they cross, the right indent gives way, so that every line keeps at least that
//   width. The left and first-line indents say where the text starts, which a reader lines
//   columns up by; the right only where it wraps. Ten columns (an inch) hold a word or two a
//   line: narrower, a paragraph turns into a column of letters pages long.
#pragma once

#include <algorithm>
#include <cstdint>

#include "qaw/filter.h"
#include "qaw/host/paragraph.h"
#include "qaw/render/page_layout.h"

namespace qaw::render {

inline constexpr int kFontSizeTwips = 240;
inline constexpr int kTabStopColumns = 8;
inline constexpr int kScriptSizePercent = 58;
inline constexpr int kSuperscriptRisePercent = 30;
inline constexpr int kSubscriptDropPercent = 9;
inline constexpr int kNarrowestLineColumns = 10;

inline constexpr int kSingleLineTwips = QAW_TWIPS_PER_LINE_STEP;
inline constexpr double kFontSizePoints = kFontSizeTwips / 20.0;
static_assert(kFontSizeTwips * 6 == QAW_TWIPS_PER_COLUMN * 10,
              "ten columns an inch is a monospaced face's advance of 0.6 of its size");

// The slot of each line of a paragraph in this spacing; no spacing at all would print
// every line over the one before, so it is single.
constexpr std::uint32_t lineSlotTwips(std::uint32_t spacing) {
    return spacing != 0 ? spacing : kSingleLineTwips;
}

// The width of the text on the page of qaw's outputs, twips.
inline constexpr std::int64_t kTextWidthTwips = static_cast<std::int64_t>(
    (kPage.width - kPage.marginLeft - kPage.marginRight) * int{QAW_TWIPS_PER_INCH});

// The indents kept on a text area `width` wide (twips, as the indents).
constexpr host::Indents indentsOnPage(const host::Indents &indents,
                                      std::int64_t width = kTextWidthTwips) {
    const std::int64_t narrowest =
        std::min<std::int64_t>(std::int64_t{kNarrowestLineColumns} * QAW_TWIPS_PER_COLUMN, width);
    const std::int64_t room = width - narrowest;  // the most an indent may take
    const std::int64_t left = std::clamp<std::int64_t>(indents.left, 0, room);
    const std::int64_t first = std::clamp<std::int64_t>(indents.first, 0, room);
    const std::int64_t right =
        std::min(std::clamp<std::int64_t>(indents.right, 0, room), room - std::max(left, first));
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(right),
            static_cast<std::int32_t>(first)};
}

// The format as the readable outputs lay it out: its indents on the page.
constexpr host::ParagraphProperties onPage(host::ParagraphProperties format) {
    format.indents = indentsOnPage(format.indents);
    return format;
}

// The format of the text that follows a page break inside a paragraph, on the page: it has
// no first line of its own, and wraps where the paragraph's other lines do.
constexpr host::ParagraphProperties afterBreak(host::ParagraphProperties format) {
    format = onPage(format);
    format.indents.first = format.indents.left;
    return format;
}

}  // namespace qaw::render
