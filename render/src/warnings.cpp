/*
 * Words the warnings about a conversion's result, or returns nothing when none is due.
 */
#include "qaw/render/warnings.h"

namespace qaw::render {

std::optional<std::string> noTextWarning(std::uint64_t size, std::uint64_t characters) {
    // A single character is enough to silence this, and so is a size of exactly
    // kNoTextWarningBytes.
    if (characters > 0 || size <= kNoTextWarningBytes) return std::nullopt;
    return "no text: the document opens but yields no character from its " + std::to_string(size) +
           " bytes (a zero-filled or cut tail?)";
}

std::optional<std::string> replacedBytesWarning(std::uint64_t count, std::string_view codePage) {
    if (count == 0) return std::nullopt;
    return std::to_string(count) + (count == 1 ? " byte stands" : " bytes stand") +
           " for no character in code page " + std::string(codePage) + " and became U+FFFD";
}

}  // namespace qaw::render
