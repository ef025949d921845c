/*
 * Turns arbitrary bytes into JSON text, escaped plain lines and hexadecimal. sequenceLength
 * measures the UTF-8 sequence at the front of a string; validUtf8 and appendEscaped both advance
 * by that measure, so they agree on which bytes are valid. jsonString and lineText differ only in
 * how they treat quotes. JsonObject appends to text_ as fields arrive and leaves the closing brace
 * to str().
 */
#include "json.h"

#include <array>
#include <cstdio>

namespace qaw::tool {
namespace {

// The length of the valid UTF-8 sequence at the start of s, or 0 when there is none.
std::size_t sequenceLength(std::string_view s) {
    // s must not be empty, as the lead byte is read before any size check; both callers loop only
    // while input remains.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
    // continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of s is invalid; this has to come before the reads of the
    // later bytes.
    if (s.size() < length) return 0;
    // Only the second byte has a narrowed range: E0 80 80 fails here because 80 is below A0, while
    // E0 A0 80 passes with length 3.
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

bool validUtf8(std::string_view s) {
    while (!s.empty()) {
        const std::size_t length = sequenceLength(s);
        if (length == 0) return false;
        s.remove_prefix(length);
    }
    return true;
}

namespace {

// Control characters as JSON escapes, invalid UTF-8 as U+FFFD; the backslash escaped, and the
// quote too when asked.
void appendEscaped(std::string_view s, bool quote, std::string &out) {
    while (!s.empty()) {
        const char c = s.front();
        const std::size_t length = sequenceLength(s);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            // Dropping a single byte lets the scan pick up again at the next valid one: E2 82 41
            // gives two U+FFFD and then "A".
            s.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(s.substr(0, length));
            s.remove_prefix(length);
            continue;
        }
        // From here the sequence is one byte long, so c is ASCII.
        s.remove_prefix(1);
        switch (c) {
            case '"':
                out += quote ? "\\\"" : "\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    std::array<char, 8> escape{};
                    std::snprintf(escape.data(), escape.size(), "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escape.data();
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    appendEscaped(s, true, out);
    out += '"';
    return out;
}

std::string lineText(std::string_view s) {
    std::string out;
    appendEscaped(s, false, out);
    return out;
}

std::string hexBytes(std::string_view bytes) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the unsigned cast, a byte from 80 up could be negative and index outside
        // kDigits.
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4U];
        hex += kDigits[b & 0xFU];
    }
    return hex;
}

std::optional<std::string> bytesOfHex(std::string_view hex) {
    // An odd count cannot form whole bytes. Empty text passes and gives empty bytes, not nullopt.
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "7f", 7 * 16 + 15 gives 127.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

void JsonObject::key(std::string_view name) {
    // text_ starts as "{", so a size above 1 means that a field is already there and a comma is
    // due. Repeated names are not detected.
    if (text_.size() > 1) text_ += ',';
    text_ += jsonString(name);
    text_ += ':';
}

JsonObject &JsonObject::field(std::string_view name, std::string_view value) {
    key(name);
    text_ += jsonString(value);
    return *this;
}

JsonObject &JsonObject::optionalField(std::string_view name,
                                      const std::optional<std::string> &value) {
    key(name);
    text_ += value ? jsonString(*value) : "null";
    return *this;
}

JsonObject &JsonObject::field(std::string_view name, bool value) {
    key(name);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObject &JsonObject::number(std::string_view name, std::uint64_t value) {
    key(name);
    text_ += std::to_string(value);
    return *this;
}

JsonObject &JsonObject::list(std::string_view name, const std::vector<std::string> &values) {
    key(name);
    text_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text_ += ',';
        text_ += jsonString(values[i]);
    }
    text_ += ']';
    return *this;
}

JsonObject &JsonObject::path(std::string_view name, const std::filesystem::path &value) {
    const std::string &bytes = value.native();
    field(name, bytes);
    // A name of the bytes 61 FF gives "a" and U+FFFD in the first field, and "61ff" in the second.
    if (!validUtf8(bytes)) field(std::string(name) + "_hex", hexBytes(bytes));
    return *this;
}

}  // namespace qaw::tool
