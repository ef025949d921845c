#include "html_style.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "qaw/render/fonts.h"
#include "qaw/render/page_layout.h"

namespace qaw::render {
namespace {

using host::Attribute;

constexpr std::uint32_t kSingleSpacingTwips = QAW_TWIPS_PER_LINE_STEP;

void appendNumber(std::uint64_t value, std::string &out) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

// Twips as CSS points (20 twips a point), exact to the hundredth.
void appendPoints(std::int64_t twips, std::string &out) {
    if (twips < 0) out += '-';
    const std::uint64_t hundredths = static_cast<std::uint64_t>(std::llabs(twips)) * 5;
    appendNumber(hundredths / 100, out);
    if (const std::uint64_t fraction = hundredths % 100; fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
    out += "pt";
}

void appendFontFamily(const Font &font, std::string &out) {
    out += "font-family: '";
    out += font.name;
    out += "', ";
    if (!font.alternate.empty()) {
        out += font.alternate;
        out += ", ";
    }
    out += font.generic;
}

void appendInches(double inches, std::string &out) {
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), inches);
    out.append(digits.data(), result.ptr);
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

// Tabs stop every eight columns, and the paragraph's own spaces are kept, since old
// documents line up their columns with them.
constexpr std::string_view kParagraphRules =
    "p { margin-top: 0; margin-bottom: 0; white-space: pre-wrap; tab-size: 8; ";
// A page break: a rule across the screen, a new sheet on paper.
constexpr std::string_view kBreakRules =
    "hr.page-break { break-after: page; border: 0; border-top: 1px dashed gray; "
    "margin: 12pt 0; }\n"
    "@media print { body { padding: 0; width: auto; } "
    "hr.page-break { border-top: 0; margin: 0; } }\n";
// Raised and lowered text keeps the lines where the spacing puts them.
constexpr std::string_view kCharacterRules =
    ".b { font-weight: bold; }\n"
    ".i { font-style: italic; }\n"
    ".u { text-decoration-line: underline; }\n"
    ".s { text-decoration-line: line-through; }\n"
    ".u.s { text-decoration-line: underline line-through; }\n"
    ".sup { vertical-align: super; font-size: 58%; line-height: 0; }\n"
    ".sub { vertical-align: sub; font-size: 58%; line-height: 0; }\n";

}  // namespace

void ParagraphFormats::add(const host::ParagraphProperties &format) {
    if (formats_.size() < kMax && !find(format)) formats_.push_back(format);
}

std::optional<std::size_t> ParagraphFormats::find(const host::ParagraphProperties &format) const {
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
    out += "margin-left: ";
    appendPoints(format.indents.left, out);
    out += "; margin-right: ";
    appendPoints(format.indents.right, out);
    out += "; text-indent: ";
    appendPoints(std::int64_t{format.indents.first} - format.indents.left, out);
    out += "; text-align: ";
    out += textAlignName(format.alignment);
    // No spacing at all would print every line over the one before.
    out += "; line-height: ";
    appendPoints(format.spacing != 0 ? format.spacing : kSingleSpacingTwips, out);
    out += ';';
}

void appendStyleSheet(const ParagraphFormats &formats, std::string &out) {
    appendPageRules(out);
    out += kParagraphRules;
    appendFontFamily(kFonts[0], out);
    out += "; font-size: ";
    appendNumber(static_cast<std::uint64_t>(kFontSizePoints), out);
    out += "pt; }\n";
    out += kBreakRules;
    out += kCharacterRules;
    for (std::size_t i = 1; i < kFonts.size(); ++i) {
        out += ".f";
        appendNumber(i + 1, out);
        out += " { ";
        appendFontFamily(kFonts[i], out);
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
    if (const std::uint32_t font = fontIndex(properties.font); font != 0) {
        add("f");
        appendNumber(font + 1, out);
    }
}

}  // namespace qaw::render
