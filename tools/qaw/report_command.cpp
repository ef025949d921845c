// qaw report: the summary of any number of reports, such as the shards of one migration.
// An input listed more than once counts once, by its last line.
#include <CLI/CLI.hpp>

#include <memory>

#include <algorithm>
#include <cstdio>
#include <map>

#include "commands.h"
#include "console.h"
#include "report.h"

namespace qaw::tool {
namespace {

struct ReportOptions {
    std::vector<std::filesystem::path> reports;
};

// Gathers the last entry of each input over all reports, then builds the whole summary from that
// map. Totals therefore count an input once, and each list below comes out in the map's order of
// inputs.
int runReport(const ReportOptions &options) {
    std::map<std::string, ReportEntry> last;  // by input, in byte order
    std::size_t lines = 0;
    std::size_t unreadable = 0;
    for (const std::filesystem::path &path : options.reports) {
        const Result<void> scanned = scanReport(
            path, [&](std::size_t, std::optional<ReportEntry> &entry, std::string_view text) {
                if (entry) {
                    ++lines;
                    // Reports are scanned in command-line order, so for an input found in two of
                    // them the later report wins.
                    last.insert_or_assign(entry->input, std::move(*entry));
                } else if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
                    // Blank lines are ignored, but a last line cut short counts here, as
                    // scanReport gives it no entry.
                    ++unreadable;
                }
            });
        // One report that cannot be read ends the command before any summary is printed, so no
        // partial totals appear.
        if (!scanned) {
            reportError("report", scanned.error().reason);
            return kExitFailed;
        }
    }
    std::map<Outcome, std::size_t> counts;
    std::uint64_t inputBytes = 0;
    std::uint64_t outputBytes = 0;
    std::size_t warned = 0;
    for (const auto &[input, entry] : last) {
        ++counts[entry.result.outcome];
        inputBytes += entry.result.inputBytes;
        if (entry.stamp) outputBytes += entry.stamp->size;
        if (!entry.result.warnings.empty()) ++warned;
    }
    std::string text = "inputs: " + std::to_string(last.size()) + "\n";
    for (const Outcome outcome : allOutcomes()) {
        // Indexing counts adds a zero for an outcome that no input had, so it is still listed.
        text += std::string(outcomeWord(outcome)) + ": " + std::to_string(counts[outcome]) + "\n";
    }
    text += "with warnings: " + std::to_string(warned) + "\n";
    text += "input bytes: " + std::to_string(inputBytes) + "\n";
    text += "output bytes: " + std::to_string(outputBytes) + "\n";
    // Ten parsed lines over eight distinct inputs give "repeated lines: 2".
    if (lines > last.size()) {
        text += "repeated lines: " + std::to_string(lines - last.size()) + "\n";
    }
    if (unreadable > 0) text += "unreadable lines: " + std::to_string(unreadable) + "\n";
    for (const auto &[input, entry] : last) {
        if (entry.result.outcome == Outcome::Failed) {
            text += "failed: " + input + ": " + entry.result.reason + "\n";
        }
    }
    for (const auto &[input, entry] : last) {
        if (entry.result.outcome == Outcome::Skipped) {
            text += "skipped: " + input + ": " + entry.result.reason + "\n";
        }
    }
    for (const auto &[input, entry] : last) {
        if (entry.result.outcome == Outcome::Salvaged) {
            // Uses the description read back from the line, since entryOf does not rebuild the
            // salvage figures in result.
            text += "salvaged: " + input + ": " + entry.salvage + "\n";
        }
    }
    for (const auto &[input, entry] : last) {
        for (const std::string &warning : entry.result.warnings) {
            text.append("warning: ").append(input).append(": ").append(warning).append("\n");
        }
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // Skipped and salvaged inputs do not fail the command; a failed input or an unreadable line
    // does.
    return counts[Outcome::Failed] == 0 && unreadable == 0 ? kExitOk : kExitFailed;
}

}  // namespace

Command addReportCommand(CLI::App &app) {
    // Parsing fills the options after this function has returned, so the returned callback shares
    // ownership to keep them alive.
    auto options = std::make_shared<ReportOptions>();
    CLI::App *command =
        app.add_subcommand("report", "Summarise the reports of one or more convert runs");
    command->add_option("FILE", options->reports, "Reports (JSON lines)")->required();
    return {command, [options] { return runReport(*options); }};
}

}  // namespace qaw::tool
