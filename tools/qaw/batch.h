// A batch of conversions: the plan of outputs, checked before anything is written, and a
// pool of worker threads that converts the inputs, each with a Document of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "inputs.h"
#include "paths.h"
#include "qaw/render/convert.h"

namespace qaw::tool {

// Paths as plain strings, as in Input.
struct Job {
    std::string input;
    std::string output;                   // "-" for standard output
    std::uint64_t size = 0;               // the input's size when planned
    std::optional<OutputStamp> existing;  // the output already there when planned
};

struct Plan {
    std::vector<Job> jobs;
    std::vector<std::filesystem::path> outputDirectories;  // each once, to make and clean
};

struct PlanRequest {
    std::span<const Input> inputs;
    std::span<const std::filesystem::path> directories;  // InputList::directories
    std::optional<std::filesystem::path> output;         // one input's output; "-": standard output
    std::optional<std::filesystem::path> outdir;
    std::optional<std::filesystem::path> keepTree;  // mirror the folders below this root
    render::Format format = render::Format::Text;
    std::optional<std::filesystem::path> report;
};

// The output of every input: output itself for one input, else below outdir the input's
// name with the format's extension, in the input's folders below keepTree (or below the
// directory it was found under). Refused when an output would be one of the inputs or the
// report, or two inputs would share an output. Each path is looked at once: inputs and
// existing outputs by device and inode, outputs by their normalized form, in hash tables.
Planned<Plan> planBatch(const PlanRequest &request);

// Calls work(i, worker) for every i below count, in order, on up to `threads` workers,
// until keepGoing() says no.
void runParallel(std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t, std::size_t)> &work,
                 const std::function<bool()> &keepGoing);

}  // namespace qaw::tool
