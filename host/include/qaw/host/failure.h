// How a step on a file fails, for every program built on the kit: the verdict on the file,
// the reason for a person and the place in the file the reason names; and the one set of
// words for the verdicts that the reports and every host give.
// Header only, the standard library alone: salvage's judge and the viewer use it without
// linking the kit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qaw/host/result.h"

namespace qaw::host {

// What a file is.
enum class Verdict : std::uint8_t {
    Document,      // sound as far as its structure shows, and read to its end
    Damaged,       // begins as a document, and its structure or the module's read shows damage
    NotADocument,  // does not begin as a document (bytes 2 and 3 are not the signature)
    Unreadable,    // not a readable regular file (missing, a directory, a FIFO, no permission)
};

inline constexpr std::array<std::pair<Verdict, std::string_view>, 4> kVerdictWords = {{
    {Verdict::Document, "document"},
    {Verdict::Damaged, "damaged"},
    {Verdict::NotADocument, "not-a-document"},
    {Verdict::Unreadable, "unreadable"},
}};

// The verdict's word, as `qaw check`, the reports and every host give it.
constexpr std::string_view verdictWord(Verdict verdict) {
    for (const auto &[value, word] : kVerdictWords) {
        if (value == verdict) return word;
    }
    return "unreadable";
}

struct Failure {
    Verdict verdict = Verdict::Unreadable;
    std::string reason;  // one line: what is wrong, naming the record and offset when known
    std::optional<std::size_t> record;
    std::optional<std::uint64_t> offset;
};

inline Failure unreadable(std::string reason) {
    return {Verdict::Unreadable, std::move(reason), std::nullopt, std::nullopt};
}

}  // namespace qaw::host
