// The words of the warnings a host gives of a sound document, which the qaw command and the
// Python package both give, so that they say the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qaw::render {

// A file this large that yields no character is worth a warning: the smallest document
// with text is well below it, and a zero-filled or cut tail is what usually leaves one empty.
inline constexpr std::uint64_t kNoTextWarningBytes = 512;

// The warning for a document of size bytes that yielded that many characters, if any.
std::optional<std::string> noTextWarning(std::uint64_t size, std::uint64_t characters);

// The warning for a conversion that wrote count bytes as U+FFFD because they stand for no
// character in the code page, if any.
std::optional<std::string> replacedBytesWarning(std::uint64_t count, std::string_view codePage);

}  // namespace qaw::render
