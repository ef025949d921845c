// The inputs of a batch: named on the command line, read from a list (one a line, or
// NUL-separated), and found under directories by their signature.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"

namespace qaw::tool {

// Paths are kept as plain strings: a batch holds millions, and a std::filesystem::path
// costs several times its length in parsed components.
struct Input {
    std::string path;
    // For a document found under a directory given with --recursive: that directory (an
    // index into InputList::directories), below which its output keeps the same folders.
    std::size_t foundUnder = kNotFound;
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
};

struct InputRequest {
    std::vector<std::filesystem::path> named;
    std::optional<std::filesystem::path> filesFrom;  // "-": standard input
    bool nulSeparated = false;
    bool recursive = false;
};

// A file under a directory given with --recursive that is not a document.
struct SkippedFile {
    std::string path;
    std::string reason;
    std::uint64_t size = 0;
};

struct InputList {
    std::vector<Input> inputs;
    std::vector<std::filesystem::path> directories;  // the directories given with --recursive
    std::vector<SkippedFile> skipped;  // files under the directories that are not documents
};

// Fails (a refused batch) when a list or a directory cannot be read.
Planned<InputList> gatherInputs(const InputRequest &request);

}  // namespace qaw::tool
