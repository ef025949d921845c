// The module's read of a document held in memory, from its open to its end, as a host that
// judges a file or weighs a read takes it: how the read ended and the characters it yielded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "qaw/host/document.h"
#include "qaw/host/module.h"
#include "qaw/host/result.h"
#include "qaw/host_file.h"

namespace qaw::host {

enum class Reach : std::uint8_t {
    Whole,      // to the end of the document, or to the read that fails
    FirstText,  // no further than the end of the first paragraph that holds a character
};

struct WholeRead {
    // Why the document did not open (NotADocument: the module refused the bytes); when set,
    // nothing below was read.
    std::optional<Error> refusal;
    // Ended; Failed when a read failed (damage); Stopped at the first text (Reach::FirstText).
    ReadResult end = ReadResult::Ended;
    std::string formatName;        // the name the module gave when it opened the document
    std::uint64_t characters = 0;  // replayed up to where the read ended, batched runs summed
};

// Opens the document in bytes and replays it, its events dropped but the characters counted.
// observer, when given, is told of every read the module makes of the bytes (the coverage a
// judge compares with the file's structure, say); it need outlive the call only.
WholeRead readWhole(const Module &module, std::span<const std::uint8_t> bytes,
                    ReadObserver *observer = nullptr, Reach reach = Reach::Whole);

}  // namespace qaw::host
