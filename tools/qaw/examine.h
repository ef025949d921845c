// What a file is, as the module sees it: check's verdict, and the warnings a conversion
// also gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "outcome.h"
#include "qaw/filter.h"
#include "qaw/host/module.h"

namespace qaw::tool {

// A file this large that yields no character is worth a warning: the smallest document
// with text is well below it, and a zero-filled or cut tail is what usually leaves one empty.
inline constexpr std::uint64_t kNoTextWarningBytes = 512;

struct Examination {
    Verdict verdict = Verdict::NotADocument;
    std::string reason;      // damaged: why
    std::string formatName;  // the name the module gave, when it opened the file
    bool signature = false;  // the file begins with the format's signature
    std::uint64_t characters = 0;
};

enum class Reach : std::uint8_t {
    Whole,      // replays to the end: a read that fails makes the file damaged
    FirstText,  // stops at the end of the first paragraph with a character
};

// Replays the document in file (whose descriptor is fd) into a sink that counts characters.
Examination examine(const host::Module &module, HostFile &file, int fd, Reach reach);

// The warning for a document of size bytes that yielded that many characters, if any.
std::optional<std::string> noTextWarning(std::uint64_t size, std::uint64_t characters);

// The warning for a conversion that wrote count bytes as U+FFFD because they stand for no
// character in the code page, if any.
std::optional<std::string> replacedBytesWarning(std::uint64_t count, std::string_view codePage);

// The reasons given for a damaged file: one that begins as a document but that the module
// refuses to open, and one it opens but cannot read to its end.
std::string refusedReason();
std::string readFailedReason();
// And one that opens and reads but yields no text, of which salvage recovers text: its layout
// area was overwritten (a zero-filled tail).
std::string noTextDamagedReason();

}  // namespace qaw::tool
