// How a step of qaw fails: the kit's Result with the kit's Failure, which carries the verdict
// on the file concerned, the reason for a person and the place in the file that the reason
// names; and a refusal of the command line, before any file is judged.
#pragma once

#include <string>
#include <utility>

#include "qaw/host/failure.h"
#include "qaw/host/result.h"

namespace qaw::tool {

using host::Failure;
using host::unreadable;

template <typename T>
using Result = host::Result<T, Failure>;

// A command line that cannot be carried out: what the refusal names (the command, an input
// or an option's file) and why. No file has a verdict yet.
struct Refusal {
    std::string subject;
    std::string reason;
};

template <typename T>
using Planned = host::Result<T, Refusal>;

// A batch refused before it starts, as what names the problem: nothing was written.
inline Refusal refusedBatch(std::string what) {
    return {std::move(what), "refused; nothing was written"};
}

}  // namespace qaw::tool
