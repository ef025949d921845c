// The little JSON the command writes: strings escaped, objects built field by field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qaw::tool {

// s as a JSON string literal, quotes included.
std::string jsonString(std::string_view s);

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
    std::string str() const { return text_ + "}"; }

  private:
    void key(std::string_view name);
    std::string text_ = "{";
};

}  // namespace qaw::tool
