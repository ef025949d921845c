// The report of a batch: one JSON line per input, written as each input finishes, so that
// an interrupted or killed run keeps the record of everything it finished; and read back
// for --resume and `qaw report`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "inputs.h"
#include "outcome.h"
#include "paths.h"
#include "unique_fd.h"

namespace qaw::tool {

// What every line of one run shares.
struct RunFacts {
    std::string format;
    std::string codePage;
    std::string modulePath;
    std::string moduleFormat;
    std::string moduleBuild;
};

// One report line. Paths are their exact bytes.
struct ReportEntry {
    std::string input;
    std::string output;
    FileResult result;
    std::optional<OutputStamp> stamp;  // converted: the output as it was put in place
    std::string salvage;               // read back: salvaged, what was recovered
};

std::string reportLine(const ReportEntry &entry, const RunFacts &facts);

// Appends lines to the report, one write each, from any thread.
class ReportWriter {
  public:
    // Creates the report, or empties it unless append. Fails naming the report.
    static Result<std::unique_ptr<ReportWriter>> open(const std::filesystem::path &path,
                                                      bool append);
    Result<void> add(const std::string &line);
    // Flushes the report to disk.
    Result<void> close();

  private:
    ReportWriter(std::filesystem::path path, UniqueFd fd)
        : path_(std::move(path)), fd_(std::move(fd)) {}
    std::filesystem::path path_;
    UniqueFd fd_;
    std::mutex mutex_;
};

// Calls each(number, entry, text) for every line of a report, numbered from 0, with its text
// (newline included); entry is empty for a line that is not JSON or not a report line, and
// for a last line without its newline (cut short by a killed run). Fails when the file
// cannot be read. Without parse, entry is always empty.
Result<void> scanReport(
    const std::filesystem::path &path,
    const std::function<void(std::size_t, std::optional<ReportEntry> &, std::string_view)> &each,
    bool parse = true);

// --resume: the inputs the report shows converted whose output is still there, unchanged.
// The report is rewritten without the lines of the inputs that are to be converted again
// (and without lines cut short), so each input keeps one line. Two passes over the file, so
// that memory holds a line number per input rather than the report.
// Fails as scanReport does, and when the report cannot be rewritten.
Result<std::vector<bool>> resumeFrom(const std::filesystem::path &path,
                                     const std::vector<Job> &jobs,
                                     const std::vector<SkippedFile> &skipped);

}  // namespace qaw::tool
