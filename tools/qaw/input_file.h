// The command's inputs, opened for reading only and never in a way that could block.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "failure.h"
#include "unique_fd.h"

namespace qaw::tool {

// An input opened read-only. Fails at once, unreadable with a reason for a person ("No such
// file or directory", "is a directory", "is a FIFO, not a regular file"), when it is not a
// readable regular file; a FIFO, socket or device is never opened in a way that could block.
struct InputFile {
    UniqueFd fd;
    std::uint64_t size = 0;
    static Result<InputFile> open(const std::filesystem::path &path);
    // Standard input, read whole into an anonymous file first: the module seeks.
    static Result<InputFile> standardInput();
};

// Why a file of this mode cannot be read as a document; empty for a regular file.
std::string fileTypeProblem(mode_t mode);
inline constexpr std::string_view kIsADirectory = "is a directory";

// The first bytes of a file, as many as there are up to count.
std::string leadingBytes(int fd, std::size_t count);

// Whether the file begins as a "Q&A Write" document: its signature, whatever surrounds it.
// Only the module decides what is a document; this says what a refused file was meant to be.
bool beginsAsDocument(int fd);

}  // namespace qaw::tool
