// How a step of qaw fails: the kit's Result with an error of the command's own, which
// carries the verdict on the file concerned, the reason for a person and the place in the
// file that the reason names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "outcome.h"
#include "qaw/host/result.h"

namespace qaw::tool {

struct Failure {
    Verdict verdict = Verdict::Unreadable;
    std::string reason;  // one line: what is wrong, naming the record and offset when known
    std::optional<std::size_t> record;
    std::optional<std::uint64_t> offset;
    // Set where a command line is refused before any file is judged (the verdict then says
    // nothing): what the refusal names, the command, an input or an option's file.
    std::optional<std::string> usage = std::nullopt;
};

template <typename T>
using Result = host::Result<T, Failure>;

inline Failure unreadable(std::string reason) {
    return {Verdict::Unreadable, std::move(reason), std::nullopt, std::nullopt};
}

// A command line that cannot be carried out, about subject.
inline Failure usage(std::string subject, std::string reason) {
    return {Verdict::Unreadable, std::move(reason), std::nullopt, std::nullopt, std::move(subject)};
}

// A batch refused before it starts, as what names the problem: nothing was written.
inline Failure refusedBatch(std::string what) {
    return usage(std::move(what), "refused; nothing was written");
}

}  // namespace qaw::tool
