// qaw convert: documents to text, HTML, ODT or the call trace, one or many at a time.
#include <unistd.h>

#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "batch.h"
#include "commands.h"
#include "console.h"
#include "examine.h"
#include "files.h"
#include "interrupt.h"
#include "output_format.h"
#include "progress.h"
#include "qaw/host/fd_file.h"
#include "qaw/host/memory_file.h"
#include "qaw/salvage/covering_file.h"
#include "qaw/salvage/verdict.h"
#include "report.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

struct Conversion {
    const host::Module &module;
    render::Format format;
    const render::CodePage &codePage;
    const render::Faces &faces;
    Sync sync;
    bool strict;
    Progress &progress;
    InputFile *standardInput;  // the input "-", read beforehand
    bool salvage;
};

struct Converted {
    FileResult result;
    std::optional<OutputStamp> stamp;
};

Converted failure(Verdict verdict, std::string reason) {
    Converted done;
    done.result.verdict = verdict;
    done.result.reason = std::move(reason);
    return done;
}

// The conversion of file into output, or why the output cannot be written.
struct Attempt {
    render::ConvertResult result;
    std::string writeError;  // empty when the output took every byte
};

// Passes the bytes on until the batch is abandoned, then fails the conversion at its next
// write: an HTML or ODT output is written after the document was read, so the reads alone
// would not stop it.
class AbandonableOutput final : public render::Output {
  public:
    explicit AbandonableOutput(render::Output &inner) : inner_(inner) {}
    void write(std::string_view bytes) override {
        check();
        inner_.write(bytes);
    }
    void flush() override {
        check();
        inner_.flush();
    }

  private:
    static void check() {
        if (abandonRequested()) throw render::OutputError("abandoned at the second interruption");
    }
    render::Output &inner_;
};

Attempt convertInto(const Conversion &conversion, HostFile &file, const Job &job,
                    OutputFile &output) {
    try {
        AbandonableOutput guarded(output.output());
        return {render::convert(conversion.module, file, conversion.format, conversion.codePage,
                                guarded, {render::titleFromPath(job.input), conversion.faces}),
                {}};
    } catch (const render::OutputError &error) {
        return {{}, "cannot write " + job.output + ": " + error.what()};
    }
}

// The image salvage made of a damaged input, converted; damage says why the input was refused.
Converted convertImage(const Conversion &conversion, const Job &job, const InputFile &input,
                       const salvage::Result &salvaged, const std::string &damage) {
    Converted done;
    done.result.inputBytes = input.size;
    done.result.verdict = Verdict::Damaged;
    done.result.reason = damage;
    OutputFile output(job.output, conversion.sync);
    host::MemoryFile file(salvaged.image);
    const Attempt attempt = convertInto(conversion, file.hostFile(), job, output);
    if (!attempt.writeError.empty()) return failure(Verdict::Damaged, attempt.writeError);
    const render::ConvertResult &result = attempt.result;
    if (!result.ok()) {
        return failure(Verdict::Damaged,
                       damage + "; the salvaged image does not read either: " + result.reason);
    }
    if (auto warning = replacedBytesWarning(result.replacedBytes, conversion.codePage.name())) {
        done.result.warnings.push_back(std::move(*warning));
    }
    if (conversion.strict && !done.result.warnings.empty()) {
        done.result.reason = "--strict: " + done.result.warnings.front();
        return done;
    }
    done.stamp = output.commit();
    done.result.salvage = salvaged.report;
    done.result.salvagedFrom = SalvagedFrom::Salvage;
    done.result.outcome = Outcome::Salvaged;
    return done;
}

// The module's own read of a damaged input, to its end: what --salvage writes when salvage
// recovers no more.
struct OwnRead {
    std::optional<OutputFile> &output;  // empty when the read did not reach the end
    std::size_t replacedBytes;
};

// A damaged input: refused whole, or with --salvage converted from what salvage recovers when
// that is more than the module's own read, and otherwise from the module's own read.
Converted refused(const Conversion &conversion, const Job &job, const InputFile &input,
                  std::span<const std::uint8_t> bytes, const std::string &damage, OwnRead own) {
    try {
        host::FdFile probe(input.fd.get());
        const Examination read = examine(conversion.module, probe.hostFile(), bytes, Reach::Whole);
        const SalvageChoice choice =
            weighSalvage(conversion.module, bytes,
                         read.readToTheEnd ? std::optional(read.characters) : std::nullopt);
        if (!conversion.salvage) {
            return failure(Verdict::Damaged,
                           damage + (choice.recoversMore ? std::string(kSalvageHint) : ""));
        }
        if (choice.recoversMore) {
            own.output.reset();  // salvage writes an output of its own
            return convertImage(conversion, job, input, choice.salvaged, damage);
        }
        const std::string no = choice.salvaged.ok()
                                   ? "; salvage recovers no more than the module reads"
                                   : "; salvage recovers nothing: " + choice.salvaged.refusal;
        if (!own.output || read.characters == 0) return failure(Verdict::Damaged, damage + no);
        Converted done;
        done.result.inputBytes = input.size;
        done.result.verdict = Verdict::Damaged;
        done.result.reason = damage + no;
        if (auto warning = replacedBytesWarning(own.replacedBytes, conversion.codePage.name())) {
            done.result.warnings.push_back(std::move(*warning));
        }
        if (conversion.strict && !done.result.warnings.empty()) {
            done.result.reason = "--strict: " + done.result.warnings.front();
            return done;
        }
        done.stamp = own.output->commit();
        if (choice.salvaged.ok()) done.result.salvage = choice.salvaged.report;
        done.result.salvagedFrom = SalvagedFrom::Module;
        done.result.outcome = Outcome::Salvaged;
        return done;
    } catch (const std::exception &error) {
        return failure(Verdict::Damaged, damage + "; " + error.what());
    }
}

Converted convertOne(const Conversion &conversion, const Job &job, Progress::Slot &slot) {
    InputFile opened;
    InputFile &input = job.input == "-" && conversion.standardInput != nullptr
                           ? *conversion.standardInput
                           : (opened = InputFile::open(job.input));
    if (input.error == kIsADirectory) {
        return failure(Verdict::Unreadable, input.error + " (-r converts the documents under it)");
    }
    if (!input.error.empty()) return failure(Verdict::Unreadable, input.error);
    slot.size = input.size;
    slot.position = 0;
    if (auto reason = notADocument(input.fd.get())) {
        return failure(Verdict::NotADocument, std::move(*reason));
    }
    std::string problem;
    const std::optional<std::vector<std::uint8_t>> bytes = wholeFile(input.fd.get(), problem);
    if (!bytes) return failure(Verdict::Unreadable, problem);
    Converted done;
    done.result.inputBytes = input.size;
    std::string damage;  // why the judge finds the document damaged
    std::optional<OutputFile> output;
    std::size_t replacedBytes = 0;
    bool readToTheEnd = false;
    try {
        output.emplace(job.output, conversion.sync);
        WatchedFile file(input.fd.get(), &conversion.progress, &slot);
        salvage::Coverage coverage;
        salvage::CoveringFile covering(file.hostFile(), coverage);
        const Attempt attempt = convertInto(conversion, covering.hostFile(), job, *output);
        if (!attempt.writeError.empty()) return failure(Verdict::Document, attempt.writeError);
        const render::ConvertResult &result = attempt.result;
        // Abandoned even when it read to the end: the second signal keeps nothing unfinished.
        if (abandonRequested()) {
            return failure(Verdict::Document, "abandoned at the second interruption");
        }
        const std::optional<salvage::ReadEnd> end = readEndOf(result.status);
        if (!end) return failure(Verdict::Document, result.reason);
        salvage::Verdict verdict = salvage::judge(*bytes, {*end, &coverage});
        done.result.verdict = verdictOf(verdict.kind);
        replacedBytes = result.replacedBytes;
        readToTheEnd = *end == salvage::ReadEnd::Ended;
        if (verdict.kind == salvage::Kind::NotADocument) {
            return failure(Verdict::NotADocument, verdict.reason);
        }
        if (verdict.kind == salvage::Kind::Damaged) {
            damage = verdict.reason;
        } else {
            done.result.warnings = std::move(verdict.warnings);
            if (auto warning = replacedBytesWarning(replacedBytes, conversion.codePage.name())) {
                done.result.warnings.push_back(std::move(*warning));
            }
            if (input.size > kNoTextWarningBytes) {
                host::FdFile probe(input.fd.get());
                const Examination found =
                    examine(conversion.module, probe.hostFile(), *bytes, Reach::FirstText);
                if (auto warning = noTextWarning(input.size, found.characters)) {
                    done.result.warnings.push_back(std::move(*warning));
                }
            }
            if (conversion.strict && !done.result.warnings.empty()) {
                done.result.reason = "--strict: " + done.result.warnings.front();
                return done;
            }
            done.stamp = output->commit();
        }
    } catch (const std::exception &error) {
        done.result.reason = error.what();
        return done;
    }
    if (!damage.empty()) {
        if (!readToTheEnd) output.reset();
        return refused(conversion, job, input, *bytes, damage, {output, replacedBytes});
    }
    done.result.outcome = Outcome::Converted;
    return done;
}

std::string moduleBuild(const host::Module &module) {
    return module.buildDate() + " " + module.buildTime();
}

struct Totals {
    std::size_t converted = 0;
    std::size_t salvaged = 0;
    std::size_t failed = 0;
    std::size_t warned = 0;
    std::size_t skipped = 0;       // already converted (--resume)
    std::size_t notDocuments = 0;  // found under a directory and skipped
};

// --resume: the inputs the report shows converted whose output is still there, unchanged.
// The report is rewritten without the lines of the inputs that are to be converted again
// (and without lines cut short), so each input keeps one line. Two passes over the file, so
// that memory holds a line number per input rather than the report.
std::vector<bool> resumeFrom(const std::filesystem::path &path, const std::vector<Job> &jobs,
                             const std::vector<SkippedFile> &skipped) {
    std::vector<bool> done(jobs.size(), false);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return done;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::size_t> jobOf;
    for (std::size_t i = 0; i < jobs.size(); ++i) jobOf.emplace(jobs[i].input, i);
    // Files skipped again get a line again: their old lines go.
    std::unordered_set<std::string_view> skippedAgain;
    for (const SkippedFile &file : skipped) skippedAgain.insert(file.path);
    std::vector<std::size_t> keptOfJob(jobs.size(), kNone);
    std::unordered_map<std::string, std::size_t> keptOfOther;  // another run's inputs
    std::size_t count = 0;
    scanReport(path, [&](std::size_t number, std::optional<ReportEntry> &entry, std::string_view) {
        count = number + 1;
        if (!entry) return;
        if (skippedAgain.contains(entry->input)) return;
        const auto job = jobOf.find(entry->input);
        if (job == jobOf.end()) {
            keptOfOther[entry->input] = number;
            return;
        }
        const bool whole = entry->result.outcome == Outcome::Converted &&
                           entry->output == jobs[job->second].output && entry->stamp &&
                           jobs[job->second].existing == entry->stamp;
        done[job->second] = whole;
        keptOfJob[job->second] = whole ? number : kNone;
    });
    std::vector<bool> keep(count, false);
    for (const std::size_t number : keptOfJob) {
        if (number != kNone) keep[number] = true;
    }
    for (const auto &[input, number] : keptOfOther) keep[number] = true;
    OutputFile rewritten(path);
    scanReport(
        path,
        [&](std::size_t number, std::optional<ReportEntry> &, std::string_view text) {
            if (number < keep.size() && keep[number]) rewritten.output().write(text);
        },
        false);
    rewritten.commit();
    return done;
}

std::string summaryOf(const Totals &totals, std::size_t total) {
    std::string summary = "converted " + std::to_string(totals.converted) + " of " +
                          std::to_string(total) + "; " + std::to_string(totals.failed) + " failed";
    if (totals.salvaged > 0) summary += "; " + std::to_string(totals.salvaged) + " salvaged";
    if (totals.warned > 0) summary += "; " + std::to_string(totals.warned) + " with warnings";
    if (totals.skipped > 0) {
        summary += "; " + std::to_string(totals.skipped) + " already converted (--resume)";
    }
    if (totals.notDocuments > 0) {
        summary += "; " + std::to_string(totals.notDocuments) + " skipped (not documents)";
    }
    const std::size_t left =
        total - totals.converted - totals.salvaged - totals.failed - totals.skipped;
    if (left > 0) summary += "; " + std::to_string(left) + " not converted";
    return summary;
}

}  // namespace

int runConvert(const CommonOptions &common, const ConvertOptions &options) {
    installInterruptHandlers();  // before anything is written
    const FormatChoice formatChoice = chooseFormat(options.format, options.output);
    const std::optional<render::Format> format = formatChoice.format;
    if (!format) {
        reportError("convert", formatChoice.error);
        return kExitUsage;
    }
    if (options.resume && !options.report) {
        reportError("convert", "--resume needs --report FILE, the record of the earlier run");
        return kExitUsage;
    }
    if (options.keepTree && !options.outdir) {
        reportError("convert", "--keep-tree needs --outdir DIR");
        return kExitUsage;
    }
    const bool stdinInput =
        std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
    if (stdinInput && options.filesFrom && *options.filesFrom == "-") {
        reportError("convert", "standard input cannot be both an input and --files-from");
        return kExitUsage;
    }
    const InputList list =
        gatherInputs({options.inputs, options.filesFrom, options.nulSeparated, options.recursive});
    if (!list.error.empty()) {
        reportError(list.error, "refused; nothing was written");
        return kExitUsage;
    }
    if (list.inputs.empty() && list.skipped.empty()) {
        reportError("convert", "no input to convert");
        return kExitUsage;
    }
    if (stdinInput && list.inputs.size() > 1) {
        reportError("convert", "- (standard input) must be the only input");
        return kExitUsage;
    }
    std::optional<std::filesystem::path> output = options.output;
    if (!output && !options.outdir) {
        if (list.inputs.size() > 1 || *format == render::Format::Odt) {
            reportError("convert",
                        list.inputs.size() > 1
                            ? "several inputs need --outdir DIR"
                            : "say where the ODT goes: -o OUT.odt (- for standard output) or "
                              "--outdir DIR");
            return kExitUsage;
        }
        output = "-";
    }
    if (output && list.inputs.size() > 1) {
        reportError("convert", "several inputs need --outdir DIR in place of -o");
        return kExitUsage;
    }
    std::optional<render::CodePage> codePage;
    try {
        codePage.emplace(options.codePage);
    } catch (const render::CodePageError &error) {
        reportError("convert", error.what());
        return kExitUsage;
    }
    render::Faces faces;
    if (options.faces) {
        try {
            faces = render::Faces::load(*options.faces);
        } catch (const render::FacesError &error) {
            reportError(options.faces->string(),
                        std::string("not a faces file (--faces): ") + error.what());
            return kExitUsage;
        }
    }
    (void)processUmask();  // read once, before the workers start

    Plan plan = planBatch({list.inputs, list.directories, output, options.outdir, options.keepTree,
                           *format, options.report});
    if (!plan.refusal.empty()) {
        reportError(plan.refusal, "refused; nothing was written");
        return kExitUsage;
    }
    if (stdinInput && options.outdir) {
        plan.jobs.front().output =
            *options.outdir / ("stdin" + std::string(render::extension(*format)));
    }
    const std::optional<host::Module> module = loadModule(common);
    if (!module) return kExitFailed;
    for (const std::filesystem::path &directory : plan.outputDirectories) {
        // -o names a file in a directory that must exist; --outdir is made as needed.
        std::error_code error;
        if (options.outdir) std::filesystem::create_directories(directory, error);
        if (error) {
            reportError(directory.string(), error.message());
            return kExitFailed;
        }
        if (const std::size_t removed = removeStaleTemporaries(directory)) {
            reportError(directory.string(), "removed " + std::to_string(removed) +
                                                " temporary files left by an interrupted run");
        }
    }

    const std::size_t total = plan.jobs.size();
    std::vector<bool> skip(total, false);
    std::optional<ReportWriter> report;
    const RunFacts facts{std::string(render::formatName(*format)), options.codePage,
                         module->path().string(), module->formatName(), moduleBuild(*module)};
    try {
        if (options.resume) skip = resumeFrom(*options.report, plan.jobs, list.skipped);
        if (options.report) report.emplace(*options.report, options.resume);
        // Every file examined is counted: those that are not documents too.
        for (const SkippedFile &file : list.skipped) {
            if (!report) break;
            FileResult result;
            result.outcome = Outcome::Skipped;
            result.verdict = Verdict::NotADocument;
            result.reason = file.reason;
            result.inputBytes = file.size;
            report->add(reportLine({file.path, {}, result, {}, {}}, facts));
        }
    } catch (const std::exception &error) {
        reportError("--report", error.what());
        return kExitFailed;
    }

    InputFile standardInput;
    if (stdinInput) standardInput = InputFile::standardInput();

    const std::size_t threads =
        options.jobs != 0 ? options.jobs : std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers = std::max<std::size_t>(1, std::min(threads, total));
    std::uint64_t bytes = 0;
    for (const Job &job : plan.jobs) bytes += job.size;
    Progress progress(total, bytes, workers);
    const bool toStdout = output && *output == "-";
    const bool draw = !options.quiet && !toStdout && ::isatty(STDERR_FILENO) == 1;
    Console console(progress, draw, [&](std::size_t i) {
        return std::filesystem::path(plan.jobs[i].input).filename().string();
    });

    const Conversion conversion{*module,
                                *format,
                                *codePage,
                                faces,
                                options.noSync ? Sync::None : Sync::Full,
                                options.strict,
                                progress,
                                stdinInput ? &standardInput : nullptr,
                                options.salvage};
    std::mutex totalsMutex;
    Totals totals;
    totals.notDocuments = list.skipped.size();
    std::string reportProblem;
    runParallel(
        total, workers,
        [&](std::size_t i, std::size_t worker) {
            const Job &job = plan.jobs[i];
            if (skip[i]) {
                progress.bytesDone += job.size;
                ++progress.filesDone;
                const std::lock_guard lock(totalsMutex);
                ++totals.skipped;
                return;
            }
            Progress::Slot &slot = progress.slots[worker];
            slot.job = i;
            const Converted done = convertOne(conversion, job, slot);
            slot.job = Progress::kIdle;
            const std::string &name = job.input;
            for (const std::string &warning : done.result.warnings) {
                console.say(name, "warning: " + warning);
            }
            const bool abandoned = done.result.outcome == Outcome::Failed && abandonRequested();
            if (done.result.outcome == Outcome::Failed && !abandoned) {
                const Verdict verdict = done.result.verdict;
                const bool named = verdict == Verdict::Damaged || verdict == Verdict::NotADocument;
                console.say(name,
                            named ? std::string(verdictWord(verdict)) + ": " + done.result.reason
                                  : done.result.reason);
            }
            if (done.result.outcome == Outcome::Salvaged) {
                console.say(name, salvagedSentence(done.result));
            }
            ++progress.filesDone;
            {
                const std::lock_guard lock(totalsMutex);
                if (abandoned) return;  // neither done nor failed: a resume converts it
                switch (done.result.outcome) {
                    case Outcome::Converted:
                        ++totals.converted;
                        break;
                    case Outcome::Salvaged:
                        ++totals.salvaged;
                        break;
                    case Outcome::Failed:
                        ++totals.failed;
                        break;
                    case Outcome::Skipped:
                        break;
                }
                if (!done.result.warnings.empty()) ++totals.warned;
            }
            if (report) {
                try {
                    report->add(
                        reportLine({job.input, job.output, done.result, done.stamp, {}}, facts));
                } catch (const std::exception &error) {
                    const std::lock_guard lock(totalsMutex);
                    if (reportProblem.empty()) reportProblem = error.what();
                }
            }
        },
        [] { return !stopRequested(); });
    console.close();

    // A salvaged input was not converted whole.
    int status = totals.failed == 0 && totals.salvaged == 0 ? kExitOk : kExitFailed;
    if (report) {
        try {
            report->close();
        } catch (const std::exception &error) {
            if (reportProblem.empty()) reportProblem = error.what();
        }
    }
    if (!reportProblem.empty()) {
        reportError("--report", reportProblem);
        status = kExitFailed;
    }
    if (const int interrupted = interruptStatus()) {
        reportError(std::string("interrupted by ") + interruptName(), summaryOf(totals, total));
        return interrupted;
    }
    if (total > 1 || totals.skipped > 0 || totals.notDocuments > 0) {
        std::fputs(("qaw: " + summaryOf(totals, total) + "\n").c_str(), stderr);
    }
    return status;
}

}  // namespace qaw::tool
