/*
 * Writes a batch's report as JSON lines and reads it back. Going out, reportLine turns a finished
 * entry into one newline-ended line, which ReportWriter appends under its mutex. Coming back,
 * scanReport splits the file into numbered lines and entryOf parses them, giving no entry for a
 * line it cannot use. resumeFrom scans twice: first to decide which line numbers to keep, then to
 * copy those lines into a replacement that is committed last.
 */
#include "report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "json.h"
#include "output_file.h"
#include "qaw/host/fd_io.h"
#include "qaw/render/output.h"
#include "salvaging.h"

namespace qaw::tool {

std::string_view toolVersion();

namespace {

Failure failedWrite(const std::filesystem::path &path, int error) {
    return unreadable("cannot write " + path.string() + ": " +
                      std::generic_category().message(error));
}

// The exact bytes of a path field: from "<key>_hex" when the path is not valid UTF-8.
std::string pathOf(const nlohmann::json &line, const std::string &key) {
    // A hex field that is not a string or does not decode falls through to the plain field. There
    // at() or get() throws if the key is missing or not a string, and entryOf turns that into no
    // entry.
    const auto hex = line.find(key + "_hex");
    if (hex != line.end() && hex->is_string()) {
        if (auto bytes = bytesOfHex(hex->get<std::string>())) return *bytes;
    }
    return line.at(key).get<std::string>();
}

std::optional<ReportEntry> entryOf(const std::string &text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // test below rejects it too.
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object() || !line.contains("input") || !line.contains("outcome")) {
        return std::nullopt;
    }
    try {
        ReportEntry entry;
        entry.input = pathOf(line, "input");
        entry.output = line.contains("output") ? pathOf(line, "output") : std::string();
        const std::optional<Outcome> outcome = parseOutcome(line.at("outcome").get<std::string>());
        // An unknown outcome word discards the whole line, whereas the optional fields below are
        // just left at their defaults when absent or of another type.
        if (!outcome) return std::nullopt;
        entry.result.outcome = *outcome;
        if (line.contains("reason") && line["reason"].is_string()) {
            entry.result.reason = line["reason"].get<std::string>();
        }
        if (line.contains("warnings") && line["warnings"].is_array()) {
            for (const auto &warning : line["warnings"]) {
                if (warning.is_string())
                    entry.result.warnings.push_back(warning.get<std::string>());
            }
        }
        if (line.contains("salvage") && line["salvage"].is_string()) {
            entry.salvage = line["salvage"].get<std::string>();
        }
        if (line.contains("input_bytes") && line["input_bytes"].is_number_unsigned()) {
            entry.result.inputBytes = line["input_bytes"].get<std::uint64_t>();
        }
        // Size and time count only as a pair. With one of them missing the stamp stays empty, and
        // resumeFrom then never takes the output as whole.
        if (line.contains("output_bytes") && line["output_bytes"].is_number_unsigned() &&
            line.contains("output_mtime_ns") && line["output_mtime_ns"].is_number_integer()) {
            entry.stamp = OutputStamp{line["output_bytes"].get<std::uint64_t>(),
                                      line["output_mtime_ns"].get<std::int64_t>()};
        }
        return entry;
    } catch (const nlohmann::json::exception &) {
        // Reached when a required field has the wrong type: {"input": "a", "outcome": 5} parses,
        // but get<std::string>() throws on the 5.
        return std::nullopt;
    }
}

}  // namespace

std::string reportLine(const ReportEntry &entry, const RunFacts &facts) {
    const FileResult &result = entry.result;
    JsonObject line;
    line.path("input", entry.input)
        .path("output", entry.output)
        .field("outcome", outcomeWord(result.outcome))
        .field("verdict", verdictWord(result.verdict))
        .optionalField("reason",
                       result.reason.empty() ? std::nullopt : std::optional(result.reason))
        .list("warnings", result.warnings)
        .number("input_bytes", result.inputBytes);
    if (result.outcome == Outcome::Salvaged) {
        line.field("salvaged_from",
                   result.salvagedFrom == SalvagedFrom::Salvage ? "salvage" : "module");
    }
    if (result.salvage) salvageFields(line, *result.salvage);
    // Without a stamp both fields are left out, so the line reads back with an empty stamp.
    if (entry.stamp) {
        line.number("output_bytes", entry.stamp->size)
            .number("output_mtime_ns", static_cast<std::uint64_t>(entry.stamp->mtimeNs));
    }
    line.field("format", facts.format)
        .field("codepage", facts.codePage)
        .field("tool", "qaw")
        .field("tool_version", toolVersion())
        .field("module", facts.modulePath)
        .field("module_format", facts.moduleFormat)
        .field("module_build", facts.moduleBuild);
    // The newline marks the line as complete: scanReport parses no line that lacks it.
    return line.str() + "\n";
}

Result<std::unique_ptr<ReportWriter>> ReportWriter::open(const std::filesystem::path &path,
                                                         bool append) {
    // O_APPEND puts each write at the file's current end, so a resumed run adds after the lines
    // that were kept. Without append, O_TRUNC drops the old content at once.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC);
    UniqueFd fd(::open(path.c_str(), flags, 0666));
    if (fd.get() < 0) return failedWrite(path, errno);
    return std::unique_ptr<ReportWriter>(new ReportWriter(path, std::move(fd)));
}

Result<void> ReportWriter::add(const std::string &line) {
    // Held until writeAll returns, so lines added from several threads cannot mix their bytes.
    const std::lock_guard lock(mutex_);
    if (const int error = host::writeAll(fd_.get(), line)) return failedWrite(path_, error);
    return {};
}

Result<void> ReportWriter::close() {
    const std::lock_guard lock(mutex_);
    // A second close finds the descriptor already reset to -1 and succeeds without doing anything.
    if (fd_.get() < 0) return {};
    // A report may be a pipe (--report /dev/stdout), which has no disk to flush to.
    struct stat status {};
    if (::fstat(fd_.get(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::fdatasync(fd_.get()) != 0) {
        return failedWrite(path_, errno);
    }
    fd_.reset();
    return {};
}

Result<void> scanReport(
    const std::filesystem::path &path,
    const std::function<void(std::size_t, std::optional<ReportEntry> &, std::string_view)> &each,
    bool parse) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable(path.string() + ": " + std::generic_category().message(errno));
    std::string text;
    // For "a\nb" the callback gets 0 with "a\n", then 1 with "b" and no entry, because getline met
    // the end of the file before a newline. A file that ends in a newline causes no extra call.
    for (std::size_t number = 0; std::getline(in, text); ++number) {
        std::optional<ReportEntry> entry;
        if (!in.eof()) {  // a line without its newline was cut short by a killed run
            if (parse) entry = entryOf(text);
            text += '\n';
        }
        each(number, entry, text);
    }
    if (in.bad()) return unreadable(path.string() + ": " + std::generic_category().message(errno));
    return {};
}

Result<std::vector<bool>> resumeFrom(const std::filesystem::path &path,
                                     const std::vector<Job> &jobs,
                                     const std::vector<SkippedFile> &skipped) {
    std::vector<bool> done(jobs.size(), false);
    std::error_code missing;
    // With no report to resume from, every job is still to be done.
    if (!std::filesystem::exists(path, missing)) return done;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The keys are views into jobs and skipped, which outlive this call. Only keptOfOther needs
    // its own strings, since an entry is gone once its callback returns.
    std::unordered_map<std::string_view, std::size_t> jobOf;
    for (std::size_t i = 0; i < jobs.size(); ++i) jobOf.emplace(jobs[i].input, i);
    // Files skipped again get a line again: their old lines go.
    std::unordered_set<std::string_view> skippedAgain;
    for (const SkippedFile &file : skipped) skippedAgain.insert(file.path);
    std::vector<std::size_t> keptOfJob(jobs.size(), kNone);
    std::unordered_map<std::string, std::size_t> keptOfOther;  // another run's inputs
    std::size_t count = 0;
    const Result<void> scanned = scanReport(
        path, [&](std::size_t number, std::optional<ReportEntry> &entry, std::string_view) {
            count = number + 1;
            if (!entry) return;
            if (skippedAgain.contains(entry->input)) return;
            const auto job = jobOf.find(entry->input);
            if (job == jobOf.end()) {
                keptOfOther[entry->input] = number;
                return;
            }
            // Whole means converted, to the same output path this job would write, with a recorded
            // stamp equal to the one the job found existing.
            const bool whole = entry->result.outcome == Outcome::Converted &&
                               entry->output == jobs[job->second].output && entry->stamp &&
                               jobs[job->second].existing == entry->stamp;
            done[job->second] = whole;
            keptOfJob[job->second] = whole ? number : kNone;
        });
    if (!scanned) return scanned.error();
    std::vector<bool> keep(count, false);
    for (const std::size_t number : keptOfJob) {
        if (number != kNone) keep[number] = true;
    }
    for (const auto &[input, number] : keptOfOther) keep[number] = true;
    // The old report is read again between create and commit, so it has to stay in place until the
    // commit. A failure before that returns without committing.
    const Result<std::unique_ptr<OutputFile>> rewritten = OutputFile::create(path);
    if (!rewritten) return rewritten.error();
    const Result<void> copied = scanReport(
        path,
        [&](std::size_t number, std::optional<ReportEntry> &, std::string_view text) {
            // The bound covers lines added to the file after the first pass, which have no slot in
            // keep. The text carries its newline, so kept lines are copied byte for byte.
            if (number < keep.size() && keep[number]) (*rewritten)->output().write(text);
        },
        false);
    if (!copied) return copied.error();
    if (const Result<OutputStamp> committed = (*rewritten)->commit(); !committed) {
        return committed.error();
    }
    return done;
}

}  // namespace qaw::tool
