// Readable failure output for the writer's types: texts as escaped bytes.
#pragma once

#include <qaw/writer/document.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace qaw::writer {

inline std::string escaped(const std::vector<std::uint8_t> &bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        // The backslash is escaped too, so a printed \xFF always means a byte and never four
        // literal characters.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// GoogleTest finds PrintTo through the argument's namespace, so these overloads must stay in the
// one that holds the types.
inline void PrintTo(const Text &text, std::ostream *os) {
    *os << '"' << escaped(text.bytes()) << '"';
}

// The indents are widened to int because a stream would print an int8_t as a character.
inline void PrintTo(const Record &record, std::ostream *os) {
    *os << "{left " << int{record.leftIndent} << ", right " << int{record.rightIndent}
        << ", flags ";
    if (record.flags) {
        *os << int{*record.flags};
    } else {
        *os << "unset";
    }
    *os << ", \"" << escaped(record.text.bytes()) << "\"}";
}

}  // namespace qaw::writer
