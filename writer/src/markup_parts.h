// The pieces of the markup parser: one paragraph's inline text, and numbers in tags and
// directives.
#pragma once

#include <qaw/writer/shape.h>
#include <qaw/writer/text.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace qaw::writer::detail {

struct Paragraph {
    Text text;
    // Offsets at which a record may end: between whole characters and whole codes, so that
    // a paragraph too long for one record can go on in the next.
    std::vector<std::size_t> cuts;
    int lines = 0;
    int firstLine = 0;
    bool ends = true;  // cleared by {noend}: no paragraph end code
    // After a code that has readers skip the spaces after it, the spaces (as many as a
    // reader could skip) that stay in the code's record: a reader skips only those.
    std::size_t joinedSpaces = 0;
};

// Appends one source line of text, joined to what is there by a space. Throws MarkupError.
void appendLine(Paragraph &paragraph, std::string_view line, int lineNumber);

// The paragraph's end code, unless {noend} asked for none.
void finish(Paragraph &paragraph);

// A decimal or 0x-hexadecimal number from min to max; otherwise throws MarkupError, naming
// what the number is for.
long number(std::string_view text, long min, long max, std::string_view what, int lineNumber);

// The words of a tag or directive, split at spaces and tabs.
std::vector<std::string_view> words(std::string_view text);

// One key=value word of a directive.
struct Setting {
    std::string_view key;
    std::string_view value;
};

// The shape an @foreign line asks for. Throws MarkupError.
FileShape foreignDirective(const std::vector<Setting> &settings, int lineNumber);

}  // namespace qaw::writer::detail
