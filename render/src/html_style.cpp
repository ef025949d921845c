#include "html_style.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "qaw/render/faces.h"
#include "qaw/render/page_layout.h"
#include "qaw/render/paragraph_layout.h"

namespace qaw::render {
namespace {

using host::Attribute;

void appendNumber(std::uint64_t value, std::string &out) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

// Hundredths of a point as CSS points.
void appendHundredths(std::int64_t signedHundredths, std::string &out) {
    if (signedHundredths < 0) out += '-';
    const auto hundredths = static_cast<std::uint64_t>(std::llabs(signedHundredths));
    appendNumber(hundredths / 100, out);
    if (const std::uint64_t fraction = hundredths % 100; fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
    out += "pt";
}

// Twips as CSS points (20 twips a point), exact to the hundredth.
void appendPoints(std::int64_t twips, std::string &out) {
    appendHundredths(twips * 5, out);
}

// A percentage of the text's size, in points.
void appendPercentOfSize(int percent, std::string &out) {
    appendHundredths(std::int64_t{kFontSizeTwips} * 5 * percent / 100, out);
}

// Whatever the face, a reader that lacks it falls back to a monospaced one.
void appendFontFamily(std::string_view face, std::string &out) {
    out += "font-family: '";
    out += face;
    out += "', ";
    if (face == kMonospacedFace) {
        out += kMonospacedAlternate;
        out += ", ";
    }
    out += kFallbackFamily;
}

void appendInches(double inches, std::string &out) {
#if defined(__cpp_lib_to_chars)
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), inches);
    out.append(digits.data(), result.ptr);
#else
    // A standard library without to_chars of a double (WebAssembly's): a page's inches are
    // whole hundredths, which to_chars writes with the digits they need.
    const auto hundredths = static_cast<long>(inches * 100 + (inches < 0 ? -0.5 : 0.5));
    out += std::to_string(hundredths / 100);
    if (const long part = std::labs(hundredths % 100); part != 0) {
        out += '.';
        out += static_cast<char>('0' + part / 10);
        if (part % 10 != 0) out += static_cast<char>('0' + part % 10);
    }
#endif
    if (inches != 0) out += "in";
}

// On paper the page's margins; on the screen the same sheet's width, its margins as padding.
void appendPageRules(std::string &out) {
    std::string margins;
    for (const double side :
         {kPage.marginTop, kPage.marginRight, kPage.marginBottom, kPage.marginLeft}) {
        if (!margins.empty()) margins += ' ';
        appendInches(side, margins);
    }
    out += "@page { size: ";
    appendInches(kPage.width, out);
    out += ' ';
    appendInches(kPage.height, out);
    out += "; margin: " + margins + "; }\nbody { margin: 0 auto; padding: " + margins + "; width: ";
    appendInches(kPage.width - kPage.marginLeft - kPage.marginRight, out);
    out += "; }\n";
}

// The paragraph's own spaces are kept, since old documents line up their columns with them.
void appendParagraphRules(const Faces &faces, std::string &out) {
    out += "p { margin-top: 0; margin-bottom: 0; white-space: pre-wrap; tab-size: ";
    appendNumber(kTabStopColumns, out);
    out += "; ";
    appendFontFamily(faces.face(1), out);
    out += "; font-size: ";
    appendPoints(kFontSizeTwips, out);
    out += "; }\n";
}

// A page break: on the screen a rule across the page in the middle of one single line, on
// paper a new sheet.
void appendBreakRules(std::string &out) {
    out += "hr.page-break { break-after: page; border: 0; border-top: 1px dashed gray; margin: ";
    appendPoints(kSingleLineTwips / 2, out);
    out += " 0 calc(";
    appendPoints(kSingleLineTwips / 2, out);
    out +=
        " - 1px); }\n"
        "@media print { body { padding: 0; width: auto; } "
        "hr.page-break { border-top: 0; margin: 0; } }\n";
}

// Raised and lowered text takes no room of its own, so that the lines stay where the
// spacing puts them.
void appendCharacterRules(std::string &out) {
    out +=
        ".b { font-weight: bold; }\n"
        ".i { font-style: italic; }\n"
        ".u { text-decoration-line: underline; }\n"
        ".s { text-decoration-line: line-through; }\n"
        ".u.s { text-decoration-line: underline line-through; }\n";
    for (const auto &[name, shift] :
         {std::pair{"sup", kSuperscriptRisePercent}, std::pair{"sub", -kSubscriptDropPercent}}) {
        out += '.';
        out += name;
        out += " { vertical-align: ";
        appendPercentOfSize(shift, out);
        out += "; font-size: ";
        appendNumber(kScriptSizePercent, out);
        out += "%; line-height: 0; }\n";
    }
}

}  // namespace

void ParagraphFormats::add(const host::ParagraphProperties &format) {
    if (formats_.size() < kMax && !find(format)) formats_.push_back(onPage(format));
}

std::optional<std::size_t> ParagraphFormats::find(const host::ParagraphProperties &given) const {
    const host::ParagraphProperties format = onPage(given);
    if (last_ < formats_.size() && formats_[last_] == format) return last_;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        if (formats_[i] == format) {
            last_ = i;
            return i;
        }
    }
    return std::nullopt;
}

void appendParagraphDeclarations(const host::ParagraphProperties &format, std::string &out) {
    const host::Indents indents = indentsOnPage(format.indents);
    out += "margin-left: ";
    appendPoints(indents.left, out);
    out += "; margin-right: ";
    appendPoints(indents.right, out);
    out += "; text-indent: ";
    appendPoints(std::int64_t{indents.first} - indents.left, out);
    out += "; text-align: ";
    out += textAlignName(format.alignment);
    out += "; line-height: ";
    const std::uint32_t slot = lineSlotTwips(format.spacing);
    appendPoints(slot, out);
    out += ';';
    // A browser centres a line's text in its height; raised by half the extra, the text
    // stands where a single line's does, the extra blank below it.
    if (slot > kSingleLineTwips) {
        out += " position: relative; top: ";
        appendPoints(-std::int64_t{(slot - kSingleLineTwips) / 2}, out);
        out += ';';
    }
}

void appendStyleSheet(const ParagraphFormats &formats, const Faces &faces, std::string &out) {
    appendPageRules(out);
    appendParagraphRules(faces, out);
    appendBreakRules(out);
    appendCharacterRules(out);
    // Text in selector 1 takes the paragraph's face; each other selector has its class, so
    // that one rule restyles all its text.
    for (std::uint32_t selector = 2; selector <= Faces::kSelectors; ++selector) {
        out += '.';
        out += kSelectorClassPrefix;
        appendNumber(selector, out);
        out += " { ";
        appendFontFamily(faces.face(selector), out);
        out += "; }\n";
    }
    for (std::size_t i = 0; i < formats.all().size(); ++i) {
        out += '.';
        out += kParagraphClassPrefix;
        appendNumber(i, out);
        out += " { ";
        appendParagraphDeclarations(formats.all()[i], out);
        out += " }\n";
    }
}

void appendCharacterClasses(const host::CharacterProperties &properties, std::string &out) {
    const std::size_t start = out.size();
    const auto add = [&](std::string_view name) {
        if (out.size() != start) out += ' ';
        out += name;
    };
    const host::AttributeSet &on = properties.attributes;
    if (on.has(Attribute::Bold)) add("b");
    if (on.has(Attribute::Italic)) add("i");
    if (on.has(Attribute::Underline)) add("u");
    if (on.has(Attribute::Strike)) add("s");
    // Text cannot stand above and below the line at once; raised wins, as in the ODT.
    if (on.has(Attribute::Superscript)) {
        add("sup");
    } else if (on.has(Attribute::Subscript)) {
        add("sub");
    }
    if (const std::uint32_t selector = Faces::selector(properties.font); selector != 1) {
        add(kSelectorClassPrefix);
        appendNumber(selector, out);
    }
}

}  // namespace qaw::render
