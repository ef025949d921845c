/*
 * Turns paragraph formats, attribute sets, selectors and the page's measures into ODF style
 * markup, appended to the caller's string. OdfXmlWriter asks for paragraph and text styles while
 * it writes the body, and for the font faces and styles.xml at the end, when the set of used
 * selectors is complete. Styles refer to each other by name across the streams, so the names
 * "Standard" and "PL1" and the result of selectorStyleName must agree wherever they appear.
 * Computed lengths end in appendDecimal, and no state is kept here between calls.
 */
#include "odf_styles.h"

#include <cmath>
#include <utility>

#include "odf_streams.h"
#include "qaw/render/page_layout.h"
#include "qaw/render/paragraph_layout.h"

namespace qaw::render {
namespace {

// A twip is a twentieth of a point, so 1440 of them make an inch.
constexpr std::int64_t kTwipsPerInch = QAW_TWIPS_PER_INCH;
constexpr std::int64_t kTwipsPerPoint = 20;
// The height of a line of the monospaced face at its natural spacing, in its size: that of
// Courier New and of its metric twin Liberation Mono (ascent and descent of 2320 in 2048).
constexpr std::int64_t kFaceLineHeight = 2320;
constexpr std::int64_t kFaceUnits = 2048;
// Stops past the widest page; further ones are the reader's default.
constexpr int kTabStops = 12;

void appendInches(std::int64_t twips, std::string &out) {
    appendDecimal(twips, kTwipsPerInch, "in", out);
}

// The page's measures are inches already; ten-thousandths of them are exact.
void appendPageInches(double inches, std::string &out) {
    // Rounding to a whole count takes away the tiny error of a binary double: 8.5 becomes 85000
    // over 10000 and is written as 8.5000in.
    appendDecimal(std::llround(inches * 10000), 10000, "in", out);
}

// Copies the value without escaping it, so it must already be fit to stand between double quotes.
void appendAttribute(std::string_view name, std::string_view value, std::string &out) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// The Western, Asian and complex scripts' forms of a text property, so that every
// character of the code page takes it, whichever script the reader files it under.
void appendForEveryScript(std::string_view western, std::string_view other, std::string_view value,
                          std::string &out) {
    // The two names differ because ODF keeps the Western form of some properties under fo: but the
    // others under style:. Bold gives fo:font-weight, style:font-weight-asian and
    // style:font-weight-complex.
    appendAttribute(western, value, out);
    for (const char *script : {"-asian", "-complex"}) {
        appendAttribute(std::string(other) + script, value, out);
    }
}

// Offsets and size of raised and lowered text, in percent of the text's size.
std::string textPosition(int shiftPercent) {
    // A positive shift raises the text and a negative one lowers it; a shift of 33 at a size of 58
    // would give "33% 58%".
    return std::to_string(shiftPercent) + "% " + std::to_string(kScriptSizePercent) + "%";
}

void appendLineHeight(std::uint32_t spacing, std::string &out) {
    out += " fo:line-height=\"";
    // LibreOffice sets a fixed line's text at four fifths of its height, and keeps a
    // proportional line's text at the top, its extra below: single lines are fixed, so that
    // six make an inch, and wider ones proportional to the face's own line height.
    if (const std::uint32_t slot = lineSlotTwips(spacing); slot <= kSingleLineTwips) {
        appendDecimal(slot, kTwipsPerPoint, "pt", out);
    } else {
        // The percentage is slot / (font size * 2320 / 2048) * 100, multiplied out so that only
        // one division rounds. A slot of 480 twips at a font size of 240 gives 98304000 / 556800,
        // written as 176.5517%.
        appendDecimal(std::int64_t{slot} * 100 * kFaceUnits, kFontSizeTwips * kFaceLineHeight, "%",
                      out);
    }
    out += '"';
}

// Tabs stop every kTabStopColumns columns from the paragraph's left indent.
void appendTabStops(std::string &out) {
    out += "<style:tab-stops>";
    for (int n = 1; n <= kTabStops; ++n) {
        out += "<style:tab-stop style:position=\"";
        // Counting starts at 1, so no stop falls on the indent itself.
        appendInches(std::int64_t{n} * kTabStopColumns * QAW_TWIPS_PER_COLUMN, out);
        out += "\" style:type=\"left\"/>";
    }
    out += "</style:tab-stops>";
}

void appendSelectorStyle(std::uint32_t selector, const Faces &faces, std::string &out) {
    out += "<style:style";
    appendAttribute("style:name", selectorStyleName(selector), out);
    appendAttribute("style:display-name", "Selector " + std::to_string(selector), out);
    appendAttribute("style:family", "text", out);
    out += "><style:text-properties";
    appendForEveryScript("style:font-name", "style:font-name", faces.face(selector), out);
    std::string size;
    appendDecimal(kFontSizeTwips, kTwipsPerPoint, "pt", size);
    // The size is written once and reused, so the three scripts cannot differ.
    appendForEveryScript("fo:font-size", "style:font-size", size, out);
    out += "/></style:style>";
}

void appendPageLayout(std::string &out) {
    out += "<style:page-layout style:name=\"PL1\"><style:page-layout-properties";
    const std::pair<const char *, double> measures[] = {
        {"fo:page-width", kPage.width},       {"fo:page-height", kPage.height},
        {"fo:margin-top", kPage.marginTop},   {"fo:margin-bottom", kPage.marginBottom},
        {"fo:margin-left", kPage.marginLeft}, {"fo:margin-right", kPage.marginRight},
    };
    for (const auto &[name, inches] : measures) {
        out += ' ';
        out += name;
        out += "=\"";
        appendPageInches(inches, out);
        out += '"';
    }
    out += " style:print-orientation=\"portrait\" style:writing-mode=\"lr-tb\"/>";
    out += "</style:page-layout>";
}

}  // namespace

void appendDecimal(std::int64_t numerator, std::int64_t denominator, std::string_view unit,
                   std::string &out) {
    constexpr std::int64_t kScale = 10000;
    const bool negative = numerator < 0;
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, which has no
    // positive counterpart.
    const std::uint64_t magnitude = negative
                                        ? std::uint64_t{0} - static_cast<std::uint64_t>(numerator)
                                        : static_cast<std::uint64_t>(numerator);
    const auto divisor = static_cast<std::uint64_t>(denominator);
    std::uint64_t whole = magnitude / divisor;
    // Adding half the divisor before dividing, with both sides doubled to stay whole, rounds to
    // the nearest ten-thousandth. For 1 / 1440 this is (20000 + 1440) / 2880 = 7, written as
    // 0.0007. Working on the magnitude makes halves round away from zero for either sign.
    std::uint64_t part = ((magnitude % divisor) * kScale * 2 + divisor) / (divisor * 2);
    // The fraction can round up to a full unit: 99999 / 100000 gives a part of 10000, which must
    // carry to 1.0000 instead of printing five digits.
    if (part == kScale) {
        ++whole;
        part = 0;
    }
    // A negative value that rounds to zero loses its sign, so -1 / 100000 is 0.0000 and not
    // -0.0000.
    if (negative && (whole != 0 || part != 0)) out += '-';
    out += std::to_string(whole);
    out += '.';
    const std::string digits = std::to_string(part);
    // After the carry the part is at most 9999, so the count of zeros cannot go below 0; a part of
    // 7 is padded to 0007.
    out.append(4 - digits.size(), '0');
    out += digits;
    out += unit;
}

void appendParagraphStyle(std::string_view name, const host::ParagraphProperties &format,
                          bool breakBefore, std::string &out) {
    out += "<style:style";
    appendAttribute("style:name", name, out);
    appendAttribute("style:family", "paragraph", out);
    appendAttribute("style:parent-style-name", "Standard", out);
    out += "><style:paragraph-properties fo:margin-left=\"";
    appendInches(format.indents.left, out);
    out += "\" fo:margin-right=\"";
    appendInches(format.indents.right, out);
    out += "\" fo:text-indent=\"";
    // ODF measures the first line from the left margin, while the format holds both from the same
    // edge. A left indent of 720 with a first line at 0 gives -720, a hanging indent of -0.5000in.
    // The subtraction is done in 64 bits so that it cannot overflow.
    appendInches(std::int64_t{format.indents.first} - format.indents.left, out);
    out += '"';
    appendAttribute("fo:text-align", textAlignName(format.alignment), out);
    appendAttribute("style:justify-single-word", "false", out);
    appendLineHeight(format.spacing, out);
    // The break is part of the style, so the writer's key includes it: one format used both with
    // and without a break needs two styles.
    if (breakBefore) appendAttribute("fo:break-before", "page", out);
    out += '>';
    appendTabStops(out);
    out += "</style:paragraph-properties></style:style>";
}

void appendTextStyle(std::string_view name, const host::AttributeSet &on, std::string &out) {
    using host::Attribute;
    out += "<style:style";
    appendAttribute("style:name", name, out);
    appendAttribute("style:family", "text", out);
    out += "><style:text-properties";
    if (on.has(Attribute::Bold))
        appendForEveryScript("fo:font-weight", "style:font-weight", "bold", out);
    if (on.has(Attribute::Italic))
        appendForEveryScript("fo:font-style", "style:font-style", "italic", out);
    // Unlike weight and slant, lines and position have a single property for every script.
    if (on.has(Attribute::Underline)) {
        appendAttribute("style:text-underline-type", "single", out);
        appendAttribute("style:text-underline-style", "solid", out);
    }
    if (on.has(Attribute::Strike)) {
        appendAttribute("style:text-line-through-type", "single", out);
        appendAttribute("style:text-line-through-style", "solid", out);
    }
    // Both cases set the same attribute, which an element may carry only once, so superscript wins
    // when both are on.
    if (on.has(Attribute::Superscript)) {
        appendAttribute("style:text-position", textPosition(kSuperscriptRisePercent), out);
    } else if (on.has(Attribute::Subscript)) {
        appendAttribute("style:text-position", textPosition(-kSubscriptDropPercent), out);
    }
    out += "/></style:style>";
}

// Used for the style's definition and for the spans that refer to it, which keeps the two in step.
std::string selectorStyleName(std::uint32_t selector) {
    // The reader's own encoding of the display name's space.
    return "Selector_20_" + std::to_string(selector);
}

void appendFontFaces(const SelectorsUsed &used, const Faces &faces, std::string &out) {
    out += "<office:font-face-decls>";
    for (std::uint32_t selector = 1; selector <= Faces::kSelectors; ++selector) {
        // Selectors count from 1 and the array from 0, hence the offset.
        if (!used[selector - 1]) continue;
        const std::string_view face = faces.face(selector);
        bool declared = false;
        // Only earlier selectors that were used count. If 1 and 3 share a face and 1 is unused, 3
        // still declares it; if both are used, 1 does and 3 is skipped.
        for (std::uint32_t before = 1; before < selector; ++before) {
            declared = declared || (used[before - 1] && faces.face(before) == face);
        }
        if (declared) continue;
        out += "<style:font-face";
        appendAttribute("style:name", face, out);
        appendAttribute("svg:font-family", face, out);
        // A reader without the face then still picks a monospaced one.
        if (face == kMonospacedFace) {
            appendAttribute("style:font-family-generic", "modern", out);
            appendAttribute("style:font-pitch", "fixed", out);
        }
        out += "/>";
    }
    out += "</office:font-face-decls>";
}

std::string stylesStream(const SelectorsUsed &used, const Faces &faces) {
    std::string out;
    appendRootStart("office:document-styles", out);
    // Font names are looked up within their own stream, so the declarations are needed here as
    // well as in content.xml.
    appendFontFaces(used, faces, out);
    out +=
        "<office:styles><style:default-style style:family=\"paragraph\">"
        "<style:paragraph-properties style:line-break=\"strict\""
        " style:punctuation-wrap=\"hanging\" style:tab-stop-distance=\"0.5in\""
        " style:text-autospace=\"ideograph-alpha\" style:use-window-font-color=\"true\""
        " style:writing-mode=\"page\"/></style:default-style>"
        "<style:style style:name=\"Standard\" style:family=\"paragraph\""
        " style:class=\"text\"/>";
    for (std::uint32_t selector = 1; selector <= Faces::kSelectors; ++selector) {
        if (used[selector - 1]) appendSelectorStyle(selector, faces, out);
    }
    out += "</office:styles><office:automatic-styles>";
    // The page layout is an automatic style, and the master page below picks it up by the name
    // PL1; ODF wants the sections in this order.
    appendPageLayout(out);
    out +=
        "</office:automatic-styles><office:master-styles>"
        "<style:master-page style:name=\"Standard\" style:page-layout-name=\"PL1\"/>"
        "</office:master-styles>";
    appendRootEnd("office:document-styles", out);
    return out;
}

}  // namespace qaw::render
