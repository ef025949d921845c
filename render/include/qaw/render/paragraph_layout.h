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
#pragma once

#include <cstdint>

#include "qaw/filter.h"
#include "qaw/host/paragraph.h"

namespace qaw::render {

inline constexpr int kFontSizeTwips = 240;
inline constexpr int kTabStopColumns = 8;
inline constexpr int kScriptSizePercent = 58;
inline constexpr int kSuperscriptRisePercent = 30;
inline constexpr int kSubscriptDropPercent = 9;

inline constexpr int kSingleLineTwips = QAW_TWIPS_PER_LINE_STEP;
inline constexpr double kFontSizePoints = kFontSizeTwips / 20.0;
static_assert(kFontSizeTwips * 6 == QAW_TWIPS_PER_COLUMN * 10,
              "ten columns an inch is a monospaced face's advance of 0.6 of its size");

// The slot of each line of a paragraph in this spacing; no spacing at all would print
// every line over the one before, so it is single.
constexpr std::uint32_t lineSlotTwips(std::uint32_t spacing) {
    return spacing != 0 ? spacing : kSingleLineTwips;
}

// The format of the text that follows a page break inside a paragraph: it has no first
// line of its own.
constexpr host::ParagraphProperties afterBreak(host::ParagraphProperties format) {
    format.indents.first = format.indents.left;
    return format;
}

}  // namespace qaw::render
