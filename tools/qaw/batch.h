// A batch of conversions: the plan of outputs, checked before anything is written, and a
// pool of worker threads that converts the inputs, each with a Document of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qaw/render/convert.h"

namespace qaw::tool {

struct Job {
    std::filesystem::path input;
    std::filesystem::path output;  // "-" for standard output
};

struct Plan {
    std::vector<Job> jobs;
    std::string refusal;  // why the batch cannot run; empty when it can
};

// The output of every input: output itself for one input, else outdir / (stem + extension).
// Refused when an output would be one of the inputs (or the report), or two inputs would
// share an output.
Plan planBatch(const std::vector<std::filesystem::path> &inputs,
               const std::optional<std::filesystem::path> &output,
               const std::optional<std::filesystem::path> &outdir, render::Format format,
               const std::optional<std::filesystem::path> &report);

// Calls work(i) for every i below count on up to `threads` std::jthread workers.
void runParallel(std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t)> &work);

}  // namespace qaw::tool
