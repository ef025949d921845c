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
};

template <typename T>
using Result = host::Result<T, Failure>;

inline Failure unreadable(std::string reason) {
    return {Verdict::Unreadable, std::move(reason), std::nullopt, std::nullopt};
}

}  // namespace qaw::tool
