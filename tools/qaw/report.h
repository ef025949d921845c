// The report of a batch: one JSON line per input, written as each input finishes, so that
// an interrupted or killed run keeps the record of everything it finished; and read back
// for --resume and `qaw report`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "outcome.h"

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
};

std::string reportLine(const ReportEntry &entry, const RunFacts &facts);

// Appends lines to the report, one write each, from any thread.
class ReportWriter {
  public:
    // Creates the report, or empties it unless append. Throws render::OutputError.
    ReportWriter(const std::filesystem::path &path, bool append);
    void add(const std::string &line);
    // Flushes the report to disk. Throws render::OutputError.
    void close();

  private:
    std::filesystem::path path_;
    UniqueFd fd_;
    std::mutex mutex_;
};

struct ReportContents {
    std::vector<ReportEntry> entries;
    std::vector<std::string> lines;   // the text of each entry, as it was read
    std::size_t unreadableLines = 0;  // not JSON, or not a report line (a line cut short)
};
// Reads a report. Throws std::runtime_error when the file cannot be read.
ReportContents readReport(const std::filesystem::path &path);

}  // namespace qaw::tool
