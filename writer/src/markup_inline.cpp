// Inline markup: characters in UTF-8 and the {tags} that stand for codes.
#include <qaw/writer/markup.h>

#include "cp437.h"
#include "markup_parts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace qaw::writer::detail {
namespace {

// More spaces than a reader skips after any code of a document of ordinary margins.
constexpr std::size_t kJoinedSpaces = 1024;

struct AttributeTag {
    std::string_view name;
    Attribute attribute;
};

// Opening names only; tag() strips the slash of a closing tag before looking here.
constexpr std::array<AttributeTag, 6> kAttributeTags = {{{"b", Attribute::Bold},
                                                         {"i", Attribute::Italic},
                                                         {"u", Attribute::Underline},
                                                         {"sup", Attribute::Superscript},
                                                         {"sub", Attribute::Subscript},
                                                         {"s", Attribute::Strike}}};

std::optional<Attribute> attributeNamed(std::string_view name) {
    for (const AttributeTag &tag : kAttributeTags) {
        if (tag.name == name) return tag.attribute;
    }
    return std::nullopt;
}

// Pads to at least four digits, so 7 becomes U+0007.
std::string hex(char32_t codePoint) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "U+%04X", static_cast<unsigned>(codePoint));
    return buffer.data();
}

// One code point from UTF-8 at `at`, which it advances; nullopt for bytes that are not UTF-8.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t &at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; anything lower is an overlong form, such as
    // C0 80 for 0.
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The lead byte and all its followers must be there: E2 98 at the end of the text has two
    // bytes left where three are needed.
    if (text.size() - at <= static_cast<std::size_t>(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits. For E2 98 BA the value goes 0x2, 0x98, 0x263A.
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, values past the end of Unicode and surrogates, none of which UTF-8
    // allows.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    // The position moves only on success.
    at += 1 + extra;
    return value;
}

// Parses one piece of text into the paragraph. What must outlast a line, such as the cuts, the
// joined spaces and the {noend} mark, lives in the paragraph, because each source line gets its
// own parser.
class LineParser {
  public:
    LineParser(Paragraph &paragraph, int lineNumber) : p_(paragraph), line_(lineNumber) {}

    void parse(std::string_view text) {
        std::size_t at = 0;
        while (at < text.size()) {
            // Tested before the single brace, or "{{" would be read as the start of a tag. A '}'
            // outside a tag is an ordinary character.
            if (text[at] == '{' && at + 1 < text.size() && text[at + 1] == '{') {
                unit().chars("{");
                at += 2;
            } else if (text[at] == '{') {
                // A tag ends at the first '}' and cannot run on to the next source line.
                const std::size_t close = text.find('}', at);
                if (close == std::string_view::npos) {
                    fail("the tag " + std::string(text.substr(at)) +
                         " is not closed on its line (write {{ for a brace)");
                }
                tag(text.substr(at + 1, close - at - 1));
                at = close + 1;
            } else {
                character(text, at);
            }
        }
    }

  private:
    [[noreturn]] void fail(const std::string &message) const { throw MarkupError(line_, message); }

    // Called before anything is added. Since a further source line begins with a joining space,
    // text on the line after {noend} fails here too.
    void checkOpen() const {
        if (!p_.ends) fail("{noend} must be the last thing in its paragraph");
    }

    // Marks the start of a unit that a record may not split, and returns the text.
    Text &unit() {
        checkOpen();
        // The offset is taken before the caller appends, so it marks where the unit begins. One
        // call must therefore cover one whole character or code.
        p_.cuts.push_back(p_.text.size());
        // Any new unit ends the run of joined spaces; tags that start such a run set the count
        // after calling unit().
        p_.joinedSpaces = 0;
        return p_.text;
    }
    // A character byte: a unit of its own, unless a space goes with the code before it.
    void characterByte(char c) {
        // No cut is recorded for a joined space, so place() cannot put it at the start of the next
        // record, where a reader would no longer skip it.
        if (c == ' ' && p_.joinedSpaces > 0) {
            checkOpen();
            --p_.joinedSpaces;
            p_.text.chars(std::string_view(&c, 1));
        } else {
            unit().chars(std::string_view(&c, 1));
        }
    }

    // Tab has its own message and is tested first, because the control character test below would
    // also catch it. The caller's position is advanced by decodeUtf8.
    void character(std::string_view text, std::size_t &at) {
        const std::optional<char32_t> codePoint = decodeUtf8(text, at);
        if (!codePoint) fail("the text is not valid UTF-8");
        if (*codePoint == '\t') fail("a tab character in the text: write {tab}");
        if (*codePoint < 0x20 || *codePoint == 0x7F) {
            fail("the control character " + hex(*codePoint) + " in the text");
        }
        const std::optional<std::uint8_t> byte = toCp437(*codePoint);
        if (!byte) {
            fail("the character " + hex(*codePoint) +
                 " has no byte in code page 437 (write {byte 0xNN} for a byte of your choice)");
        }
        characterByte(static_cast<char>(*byte));
    }

    void expectArguments(const std::vector<std::string_view> &w, std::size_t count,
                         std::string_view usage) const {
        // The words include the tag's name, hence one more than the count.
        if (w.size() != count + 1) {
            fail("{" + std::string(w[0]) + "} takes " + std::to_string(count) +
                 (count == 1 ? " number" : " numbers") + ", as in " + std::string(usage));
        }
    }

    // The largest max is 255, so the cast loses nothing.
    std::uint8_t byteArgument(std::string_view text, std::string_view what, long max = 255) const {
        return static_cast<std::uint8_t>(number(text, 0, max, what, line_));
    }

    // Arguments are counted before unit() is called, so a malformed tag adds no code. Names are
    // tried in order: attributes, tags with arguments, then plainTag().
    void tag(std::string_view body) {
        const std::vector<std::string_view> w = words(body);
        if (w.empty()) fail("an empty tag {}");
        const std::string_view name = w[0];
        // Words are never empty, so front() is valid. For "{/}" the name after the slash is empty
        // and matches no attribute.
        const bool closing = name.front() == '/';
        if (const auto attribute = attributeNamed(closing ? name.substr(1) : name)) {
            expectArguments(w, 0, "{" + std::string(name) + "}");
            if (closing) {
                unit().off(*attribute);
            } else {
                unit().on(*attribute);
            }
        } else if (name == "font") {
            expectArguments(w, 1, "{font 3}");
            unit().font(static_cast<int>(number(w[1], 1, 8, "the font", line_)));
        } else if (name == "spacing") {
            expectArguments(w, 1, "{spacing 2}");
            unit().spacing(static_cast<int>(number(w[1], 1, 9, "the spacing", line_)));
        } else if (name == "indent") {
            expectArguments(w, 2, "{indent 4 8}");
            const std::uint8_t left = byteArgument(w[1], "the left indent");
            unit().indent(left, byteArgument(w[2], "the first-line indent"));
            // Must follow unit(), which sets the count back to 0.
            p_.joinedSpaces = kJoinedSpaces;
        } else if (name == "rindent") {
            expectArguments(w, 1, "{rindent 6}");
            unit().rightIndent(byteArgument(w[1], "the right indent"));
            p_.joinedSpaces = kJoinedSpaces;
        } else if (name == "byte") {
            expectArguments(w, 1, "{byte 0x9B}");
            // Stops at 0xFE because 0xFF is the escape. Going through characterByte, {byte 0x20}
            // counts as a space and may join the code before it.
            characterByte(static_cast<char>(byteArgument(w[1], "a character byte", 0xFE)));
        } else if (name == "code") {
            // The words are the name, the code and perhaps two parameters, so two or four in all;
            // a single parameter is refused.
            if (w.size() != 2 && w.size() != 4) {
                fail(
                    "{code} takes a code and no parameters or two, as in {code 0x50} or "
                    "{code 0x23 1 2}");
            }
            const std::uint8_t code = byteArgument(w[1], "the code");
            if (w.size() == 2) {
                unit().code(code);
            } else {
                const std::uint8_t p1 = byteArgument(w[2], "a parameter");
                unit().code(code, p1, byteArgument(w[3], "a parameter"));
            }
        } else if (plainTag(name, w)) {
            return;
        } else {
            fail("unknown tag {" + std::string(body) + "}");
        }
    }

    // The tags without arguments, other than the attributes.
    bool plainTag(std::string_view name, const std::vector<std::string_view> &w) {
        Text &(Text::*method)() = nullptr;
        if (name == "tab") method = &Text::tab;
        if (name == "page") method = &Text::pageBreak;
        if (name == "center") method = &Text::center;
        if (name == "right") method = &Text::alignRight;
        if (name == "p") method = &Text::paragraphEnd;
        if (name == "noend") {
            expectArguments(w, 0, "{noend}");
            // A second {noend} fails here. The tag adds neither bytes nor a cut; it only clears
            // the mark that finish() reads.
            checkOpen();
            p_.ends = false;
            return true;
        }
        if (method == nullptr) return false;
        expectArguments(w, 0, "{" + std::string(name) + "}");
        (unit().*method)();
        // Set after the call above, since unit() clears the count.
        if (name == "center" || name == "right") p_.joinedSpaces = kJoinedSpaces;
        return true;
    }

    Paragraph &p_;
    int line_;
};

}  // namespace

// Runs of blanks count as one separator, and blank text gives an empty list. The words are views
// into the text, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        result.push_back(text.substr(at, end - at));
        at = end;
    }
    return result;
}

// The sign and the 0x prefix are taken off first, as from_chars does not read the prefix: "-0x10"
// gives -16. A value too large for long is reported as not a number rather than as out of range.
long number(std::string_view text, long min, long max, std::string_view what, int lineNumber) {
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    int base = 10;
    // A bare "0x" stays decimal and then fails, since the x is left unread.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Requires the whole word to be used, so "12a" is refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw MarkupError(lineNumber,
                          std::string(what) + " '" + std::string(text) + "' is not a number");
    }
    if (negative) value = -value;
    if (value < min || value > max) {
        throw MarkupError(lineNumber, std::string(what) + " " + std::string(text) + " is not " +
                                          std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

// Lines "one" and "two" become "one two". The joining space goes through the parser like any
// other, so after a line ending in {indent 4 8} it stays in that code's record.
void appendLine(Paragraph &paragraph, std::string_view line, int lineNumber) {
    LineParser parser(paragraph, lineNumber);
    if (paragraph.lines++ == 0) {
        paragraph.firstLine = lineNumber;
    } else {
        parser.parse(" ");
    }
    parser.parse(line);
}

void finish(Paragraph &paragraph) {
    if (!paragraph.ends) return;
    // The end code is a unit too: when the text exactly fills a record, the code may go into the
    // next.
    paragraph.cuts.push_back(paragraph.text.size());
    paragraph.text.paragraphEnd();
}

}  // namespace qaw::writer::detail
