/*
 * Builds the list of inputs for a batch: the named paths first, then those from the list file, in
 * the order given. Each goes through addInput(), which either keeps the path as it is or, with
 * recursive, replaces a directory by the documents found in it. The first list or directory that
 * cannot be read refuses the whole batch, and the partly filled list is dropped.
 */
#include "inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>

#include "qaw/host/fd_io.h"
#include "salvaging.h"
#include "unique_fd.h"

namespace qaw::tool {
namespace {

// Fails when the regular file at path does not begin as a document or cannot be opened;
// never blocks.
Result<void> checkBeginningAt(const std::filesystem::path &path, std::uint64_t &size) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return unreadable("cannot open it: " + std::generic_category().message(errno));
    struct stat status {};
    // When fstat fails, size keeps the caller's value, and the beginning is still checked.
    if (::fstat(fd.get(), &status) == 0) size = static_cast<std::uint64_t>(status.st_size);
    return checkBeginning(fd.get());
}

// The documents under directory, in name order.
Planned<void> addDocumentsUnder(const std::filesystem::path &directory, InputList &list) {
    std::vector<std::filesystem::path> found;
    // Marks where this directory's skipped files start, so that the sort below leaves those of
    // earlier directories in place.
    const std::size_t skippedBefore = list.skipped.size();
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(directory, error);
    if (error) return refusedBatch(directory.string() + ": " + error.message());
    for (auto end = std::filesystem::end(walk); walk != end; walk.increment(error)) {
        // Kept apart from error, so that one entry whose type cannot be read is passed over
        // without refusing the batch.
        std::error_code typeError;
        // is_regular_file follows links, so links to files need the second test to be left out.
        if (!walk->is_regular_file(typeError) || walk->is_symlink(typeError)) continue;
        std::uint64_t size = 0;
        if (const Result<void> begins = checkBeginningAt(walk->path(), size)) {
            found.push_back(walk->path());
        } else {
            list.skipped.push_back({walk->path().native(), begins.error().reason, size});
        }
    }
    // A failed increment turns walk into the end iterator, so the loop ends as if complete; only
    // error tells the difference.
    if (error) return refusedBatch(directory.string() + ": " + error.message());
    std::sort(found.begin(), found.end());
    std::sort(list.skipped.begin() + static_cast<std::ptrdiff_t>(skippedBefore), list.skipped.end(),
              [](const SkippedFile &a, const SkippedFile &b) { return a.path < b.path; });
    list.directories.push_back(directory);
    for (std::filesystem::path &path : found) {
        // The directory was just added, so its index is the last: 1 for the second directory
        // walked.
        list.inputs.push_back({std::move(path).native(), list.directories.size() - 1});
    }
    return {};
}

// Adds path, or with recursive the documents under it when it is a directory.
Planned<void> addInput(std::string path, bool recursive, InputList &list) {
    struct stat status {};
    // A path that does not exist is not refused here; it stays in the list as an ordinary input.
    if (recursive && path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return addDocumentsUnder(path, list);
    }
    list.inputs.push_back({std::move(path)});
    return {};
}

}  // namespace

Planned<InputList> gatherInputs(const InputRequest &request) {
    InputList list;
    std::vector<std::string> listed;
    if (request.filesFrom) {
        std::string text;
        const bool fromStdin = *request.filesFrom == "-";
        // Standard input is duplicated, so that UniqueFd closes the copy and not descriptor 0.
        const UniqueFd fd(fromStdin ? ::dup(STDIN_FILENO)
                                    : ::open(request.filesFrom->c_str(), O_RDONLY | O_CLOEXEC));
        const int error = fd.get() < 0 ? errno : host::readAll(fd.get(), text);
        if (error != 0) {
            return refusedBatch("--files-from " + request.filesFrom->string() + ": " +
                                std::generic_category().message(error));
        }
        const char separator = request.nulSeparated ? '\0' : '\n';
        std::size_t start = 0;
        // Empty entries are dropped and the last needs no separator: "a", two newlines and "b"
        // give a and b.
        while (start < text.size()) {
            std::size_t end = text.find(separator, start);
            if (end == std::string::npos) end = text.size();
            if (end > start) listed.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    list.inputs.reserve(request.named.size() + listed.size());
    for (const std::filesystem::path &path : request.named) {
        if (Planned<void> added = addInput(path.native(), request.recursive, list); !added) {
            return added.error();
        }
    }
    for (std::string &path : listed) {
        if (Planned<void> added = addInput(std::move(path), request.recursive, list); !added) {
            return added.error();
        }
    }
    return list;
}

}  // namespace qaw::tool
