// The JSON lines the command writes. Every line is valid JSON whatever bytes it carries:
// strings are written as UTF-8, with any byte that is not part of valid UTF-8 shown as
// U+FFFD; a path that is not valid UTF-8 also gets a "<key>_hex" field holding its exact
// bytes in hexadecimal, so a script can get the path back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qaw::tool {

// Whether s is valid UTF-8 throughout.
bool validUtf8(std::string_view s);

// s as a JSON string literal, quotes included; invalid UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view s);

// s for one line of plain output, escaped as in jsonString but without the quotes around it
// or before a quote inside: a file name's newline shows as \n, an invalid byte as U+FFFD.
std::string lineText(std::string_view s);

// The bytes as lowercase hexadecimal, two digits each.
std::string hexBytes(std::string_view bytes);
// The bytes of hexadecimal text, or nullopt when it is not that.
std::optional<std::string> bytesOfHex(std::string_view hex);

// One JSON object, written in the order the fields are added.
class JsonObject {
  public:
    JsonObject &field(std::string_view key, std::string_view value);
    JsonObject &field(std::string_view key, const char *value) {
        return field(key, std::string_view(value));
    }
    // A missing value is written as null.
    JsonObject &optionalField(std::string_view key, const std::optional<std::string> &value);
    JsonObject &field(std::string_view key, bool value);
    JsonObject &number(std::string_view key, std::uint64_t value);
    JsonObject &list(std::string_view key, const std::vector<std::string> &values);
    // "key": the path as text; "key_hex" too when its bytes are not valid UTF-8.
    JsonObject &path(std::string_view key, const std::filesystem::path &value);
    std::string str() const { return text_ + "}"; }

  private:
    void key(std::string_view name);
    std::string text_ = "{";
};

}  // namespace qaw::tool
