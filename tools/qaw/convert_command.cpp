// qaw convert: documents to text, HTML, ODT or the call trace, one or many at a time. A run
// is planned (the command line, the inputs and every output checked before anything is
// written), set up (the module, the output folders, the report), run on a pool of workers
// and summed up.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <thread>

#include "batch.h"
#include "commands.h"
#include "console.h"
#include "convert_one.h"
#include "convert_totals.h"
#include "input_file.h"
#include "interrupt.h"
#include "output_file.h"
#include "output_format.h"
#include "progress.h"
#include "report.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

// Filled in by the parser. An empty optional means that the option was not given, which
// planConvert and runConvert treat differently from any value.
struct ConvertOptions {
    std::vector<std::filesystem::path> inputs;
    std::optional<std::string> format;            // --to; unset: from -o's name, else text
    std::optional<std::filesystem::path> output;  // -o; "-" is standard output
    std::optional<std::filesystem::path> outdir;
    std::optional<std::filesystem::path> keepTree;
    std::optional<std::filesystem::path> filesFrom;
    bool nulSeparated = false;
    bool recursive = false;
    std::size_t jobs = 0;  // 0: one per processor
    std::string codePage{render::kDefaultCodePage};
    std::optional<std::filesystem::path> faces;  // what each selector shows in
    std::optional<std::filesystem::path> report;
    bool resume = false;
    bool strict = false;
    bool quiet = false;
    bool noSync = false;
    bool salvage = false;  // convert what a refused document still holds
};

// CLI11's PositiveNumber names its range up to the largest double, 300 digits long.
CLI::Validator atLeastOne() {
    // CLI11 takes an empty string as acceptance and anything else as the error message.
    return {[](const std::string &value) -> std::string {
                unsigned long long number = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), number);
                // "0" parses but is refused, "12x" stops before the end of the text, and an empty,
                // negative or too large number gives an error code.
                if (error != std::errc() || end != value.data() + value.size() || number == 0) {
                    return "'" + value + "' is not a number of documents, 1 or more";
                }
                return {};
            },
            "N>=1"};
}

// The options alone. Rules between options that need nothing but the command line are
// declared here (needs, excludes); those that depend on the inputs found are planConvert's.
void declareOptions(CLI::App &command, ConvertOptions &options) {
    // Lets options that this subcommand does not know go to the parent parser, so common options
    // may also follow the command's name.
    command.fallthrough();
    command.footer(kExitStatusHelp);
    command.add_option("FILE", options.inputs, "Documents to convert (- for stdin)");
    command
        .add_option("-t,--to", options.format,
                    "Output format (default: the one -o's extension names, " + formatExtensions() +
                        ", else text)")
        ->check(CLI::IsMember(formatNamesAccepted()));
    // The handles returned here and for --outdir and --report are kept only to tie other options
    // to them.
    CLI::Option *output =
        command.add_option("-o,--output", options.output, "Output file (- for stdout)");
    CLI::Option *outdir =
        command.add_option("--outdir", options.outdir, "Directory for the outputs")
            ->excludes(output);
    command
        .add_option("--keep-tree", options.keepTree,
                    "Mirror the inputs' folders below ROOT in the --outdir")
        ->needs(outdir);
    command.add_option("--files-from", options.filesFrom,
                       "Read input paths from FILE (- for stdin), one a line");
    command.add_flag("-0,--null", options.nulSeparated,
                     "--files-from paths are separated by NUL bytes");
    command.add_flag("-r,--recursive", options.recursive,
                     "Take the documents under a directory, by their signature");
    command
        .add_option("-j,--jobs", options.jobs,
                    "Documents converted at once (default: one per processor, " +
                        std::to_string(std::max(1U, std::thread::hardware_concurrency())) +
                        " here)")
        ->check(atLeastOne());
    command.add_option("--codepage", options.codePage, "The documents' code page (iconv)")
        ->capture_default_str();
    command.add_option("--faces", options.faces,
                       "Show selectors in faces: FILE of lines N = FACE (HTML, ODT)");
    CLI::Option *report =
        command.add_option("--report", options.report, "Write a JSON line per input here");
    command
        .add_flag("--resume", options.resume,
                  "Skip the inputs the report shows converted and unchanged; append the rest")
        ->needs(report);
    command.add_flag("--strict", options.strict, "Fail the inputs that give a warning");
    command.add_flag("-q,--quiet", options.quiet, "No progress line on a terminal");
    command.add_flag("--no-sync", options.noSync,
                     "Do not flush outputs to disk (faster; a power loss may lose them)");
    command.add_flag("--salvage", options.salvage,
                     "Convert what a damaged document still holds (outcome salvaged, "
                     "exit status 1)");
}

// What a run converts, into what and with what, checked before anything is written.
struct ConvertPlan {
    render::Format format = render::Format::Text;
    // Optional only until planConvert has resolved the name; runJobs dereferences it without a
    // check.
    std::optional<render::CodePage> codePage;
    render::Faces faces;
    InputList list;
    Plan batch;
    // Left empty when --outdir decides where the outputs go.
    std::optional<std::filesystem::path> output;  // -o, or "-" for the one input's default
    bool stdinInput = false;                      // the input is "-"
};

// The plan, or why the command line cannot be carried out.
Planned<ConvertPlan> planConvert(const ConvertOptions &options) {
    const auto refuse = [](const std::string &where, const std::string &why) {
        return Refusal{where, why};
    };
    ConvertPlan plan;
    Planned<render::Format> format = chooseFormat(options.format, options.output);
    if (!format) return format.error();
    plan.format = *format;
    plan.stdinInput =
        std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
    // Standard input can be read only once, either as the list of paths or as a document.
    if (plan.stdinInput && options.filesFrom && *options.filesFrom == "-") {
        return refuse("convert", "standard input cannot be both an input and --files-from");
    }
    Planned<InputList> gathered =
        gatherInputs({options.inputs, options.filesFrom, options.nulSeparated, options.recursive});
    if (!gathered) return gathered.error();
    plan.list = std::move(*gathered);
    const InputList &list = plan.list;
    // A run that found only files that are not documents goes on with no jobs, so that they are
    // still counted and reported.
    if (list.inputs.empty() && list.skipped.empty())
        return refuse("convert", "no input to convert");
    // Checked after gathering, so that files listed by --files-from or found under a directory
    // count as well.
    if (plan.stdinInput && list.inputs.size() > 1) {
        return refuse("convert", "- (standard input) must be the only input");
    }
    plan.output = options.output;
    // Without -o or --outdir, a single input goes to standard output. ODT must be sent there
    // explicitly with -o -, since it is a binary format.
    if (!plan.output && !options.outdir) {
        if (list.inputs.size() > 1) return refuse("convert", "several inputs need --outdir DIR");
        if (plan.format == render::Format::Odt) {
            return refuse("convert",
                          "say where the ODT goes: -o OUT.odt (- for standard output) or "
                          "--outdir DIR");
        }
        plan.output = "-";
    }
    // The check above covers several inputs with no destination; this one covers several sharing
    // one -o, including -o -.
    if (plan.output && list.inputs.size() > 1) {
        return refuse("convert", "several inputs need --outdir DIR in place of -o");
    }
    // Resolved while planning, so an unknown name ends the run before any output exists.
    render::CodePageResult codePage = render::CodePage::named(options.codePage);
    if (!codePage) return refuse("convert", codePage.error());
    plan.codePage.emplace(std::move(*codePage));
    if (options.faces) {
        host::Result<render::Faces, render::FacesError> faces = render::Faces::load(*options.faces);
        if (!faces) {
            return refuse(options.faces->string(),
                          "not a faces file (--faces): " + faces.error().reason);
        }
        plan.faces = std::move(*faces);
    }
    (void)processUmask();  // read once, before the workers start

    // The fields follow the order of PlanRequest. Output, outdir and keepTree share one type, so
    // swapping them would still compile. The request only views the list's vectors, which live in
    // plan for the whole call.
    Planned<Plan> batch = planBatch({list.inputs, list.directories, plan.output, options.outdir,
                                     options.keepTree, plan.format, options.report});
    if (!batch) return batch.error();
    plan.batch = std::move(*batch);
    // planBatch derives a name from the input's path, which for "-" would be "-" plus the
    // extension. "stdin" takes its place.
    if (plan.stdinInput && options.outdir) {
        plan.batch.jobs.front().output =
            *options.outdir / ("stdin" + std::string(render::extension(plan.format)));
    }
    return plan;
}

// Makes the --outdir folders and clears what an interrupted run left in the outputs' folders.
// Fails naming the folder that cannot be made.
Planned<void> prepareOutputDirectories(const ConvertOptions &options, const ConvertPlan &plan) {
    for (const std::filesystem::path &directory : plan.batch.outputDirectories) {
        // -o names a file in a directory that must exist; --outdir is made as needed.
        std::error_code error;
        // Without --outdir nothing is created and error stays clear. A directory that already
        // exists is not an error either.
        if (options.outdir) std::filesystem::create_directories(directory, error);
        if (error) return Refusal{directory.string(), error.message()};
        // Runs before the workers start, so no temporary file of this run can be among those
        // removed.
        if (const std::size_t removed = removeStaleTemporaries(directory)) {
            reportError(directory.string(), "removed " + std::to_string(removed) +
                                                " temporary files left by an interrupted run");
        }
    }
    return {};
}

std::string moduleBuild(const host::Module &module) {
    return module.buildDate() + " " + module.buildTime();
}

// What a run did: the totals, and why the report could not take a line, the first time.
struct Ran {
    Totals totals;
    std::optional<Failure> reportProblem;
};

// The inputs converted on the workers, each said on the console and added to the report as
// it finishes; skip marks those --resume leaves.
Ran runJobs(const ConvertOptions &options, const ConvertPlan &plan, const host::Module &module,
            const std::vector<bool> &skip, std::unique_ptr<ReportWriter> &report,
            const RunFacts &facts) {
    // Opened once, here, and passed to the conversion by pointer. It outlives the workers, because
    // runParallel returns only after joining them.
    std::optional<Result<InputFile>> standardInput;
    if (plan.stdinInput) standardInput.emplace(InputFile::standardInput());

    const std::vector<Job> &jobs = plan.batch.jobs;
    const std::size_t total = jobs.size();
    // hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
    const std::size_t threads =
        options.jobs != 0 ? options.jobs : std::max(1U, std::thread::hardware_concurrency());
    // The same clamp as in runParallel, so the worker numbers it passes fit the progress slots
    // made here: 8 threads for 3 jobs give 3 slots, numbered 0 to 2.
    const std::size_t workers = std::max<std::size_t>(1, std::min(threads, total));
    // Uses the sizes seen while planning. Standard input and inputs that could not be examined add
    // 0.
    std::uint64_t bytes = 0;
    for (const Job &job : jobs) bytes += job.size;
    Progress progress(total, bytes, workers);
    const bool toStdout = plan.output && *plan.output == "-";
    // No progress line when the output itself goes to standard output, as both could land on one
    // terminal and mix.
    const bool draw = !options.quiet && !toStdout && ::isatty(STDERR_FILENO) == 1;
    // Called from the ticker and from workers that draw. It needs no lock because the jobs do not
    // change during the run.
    Console console(progress, draw, [&](std::size_t i) {
        return std::filesystem::path(jobs[i].input).filename().string();
    });

    const Conversion conversion{module,
                                plan.format,
                                *plan.codePage,
                                plan.faces,
                                options.noSync ? Sync::None : Sync::Full,
                                options.strict,
                                progress,
                                standardInput ? &*standardInput : nullptr,
                                options.salvage};
    // Guards both the totals and the first report problem, which the workers share.
    std::mutex totalsMutex;
    Ran ran;
    Totals &totals = ran.totals;
    // These files never become jobs, so they are counted here and not by a worker.
    totals.notDocuments = plan.list.skipped.size();
    runParallel(
        total, workers,
        [&](std::size_t i, std::size_t worker) {
            const Job &job = jobs[i];
            // A skipped input still moves the progress counters on; otherwise the line would never
            // reach its totals.
            if (skip[i]) {
                progress.bytesDone += job.size;
                ++progress.filesDone;
                const std::lock_guard lock(totalsMutex);
                ++totals.skipped;
                return;
            }
            // Each worker writes only to its own slot, and the console reads them all.
            Progress::Slot &slot = progress.slots[worker];
            slot.job = i;
            const Converted done = convertOne(conversion, job, slot);
            // An idle slot is passed over by the progress line, so a finished file is no longer
            // shown.
            slot.job = Progress::kIdle;
            const std::string &name = job.input;
            for (const std::string &warning : done.result.warnings) {
                console.say(name, "warning: " + warning);
            }
            // A failure while the run is being abandoned is put down to the interruption. It is
            // not announced, counted or reported.
            const bool abandoned = done.result.outcome == Outcome::Failed && abandonRequested();
            if (done.result.outcome == Outcome::Failed && !abandoned) {
                const Verdict verdict = done.result.verdict;
                // For these two verdicts the message begins with the verdict's word. For the
                // others, such as an unreadable file, the reason stands alone.
                const bool named = verdict == Verdict::Damaged || verdict == Verdict::NotADocument;
                const std::string hint = done.result.salvageable ? std::string(kSalvageHint) : "";
                console.say(name, named ? std::string(verdictWord(verdict)) + ": " +
                                              done.result.reason + hint
                                        : done.result.reason + hint);
            }
            if (done.result.outcome == Outcome::Salvaged) {
                console.say(name, salvagedSentence(done.result));
            }
            ++progress.filesDone;
            {
                // The lock lasts for this block only, so other workers can count while this one
                // writes its report line. The return leaves the whole job, so an abandoned input
                // gets no report line either.
                const std::lock_guard lock(totalsMutex);
                if (abandoned) return;  // neither done nor failed: a resume converts it
                totals.count(done.result);
            }
            if (!report) return;
            // Workers get here at the same time with no lock held, so the writer has to cope with
            // concurrent calls.
            const Result<void> added = report->add(
                reportLine({job.input, job.output, done.result, done.stamp, {}}, facts));
            if (!added) {
                const std::lock_guard lock(totalsMutex);
                // Only the first problem is kept. Conversion goes on, and later lines are still
                // tried.
                if (!ran.reportProblem) ran.reportProblem = added.error();
            }
        },
        [] { return !stopRequested(); });
    // Takes the progress line away before the summary is written.
    console.close();
    return ran;
}

// The report closed, the summary said, and the exit status.
int sumUp(Ran &ran, std::size_t total, std::unique_ptr<ReportWriter> &report) {
    const Totals &totals = ran.totals;
    // A salvaged input was not converted whole.
    int status = totals.failed == 0 && totals.salvaged == 0 ? kExitOk : kExitFailed;
    if (report) {
        // Closed even after a line failed. A failure to close is kept only when no earlier problem
        // explains it.
        if (Result<void> closed = report->close(); !closed && !ran.reportProblem) {
            ran.reportProblem = closed.error();
        }
    }
    if (ran.reportProblem) {
        reportError("--report", ran.reportProblem->reason);
        status = kExitFailed;
    }
    // An interruption outranks status 1, so SIGINT gives 130 even when inputs failed. The report
    // is already closed by now.
    if (const int interrupted = interruptStatus()) {
        reportError(std::string("interrupted by ") + interruptName(), summaryOf(totals, total));
        return interrupted;
    }
    // One input converted with nothing skipped ends without a summary.
    if (total > 1 || totals.skipped > 0 || totals.notDocuments > 0) {
        std::fputs(("qaw: " + summaryOf(totals, total) + "\n").c_str(), stderr);
    }
    return status;
}

// The steps go from harmless to lasting: plan, load the module, make folders, read the old report,
// open the report, convert. A refused plan gives status 2; from the module on, a failure gives 1.
int runConvert(const CommonOptions &common, const ConvertOptions &options) {
    installInterruptHandlers();  // before anything is written
    Planned<ConvertPlan> plan = planConvert(options);
    if (!plan) {
        reportError(plan.error().subject, plan.error().reason);
        return kExitUsage;
    }
    const Result<host::Module> module = loadModule(common);
    if (!module) {
        reportError(kModuleSubject, module.error().reason);
        return kExitFailed;
    }
    if (const Planned<void> prepared = prepareOutputDirectories(options, *plan); !prepared) {
        reportError(prepared.error().subject, prepared.error().reason);
        return kExitFailed;
    }

    // One flag per job, at the same index; without --resume none is set.
    std::vector<bool> skip(plan->batch.jobs.size(), false);
    std::unique_ptr<ReportWriter> report;
    // Facts shared by the whole run, handed to reportLine for each line written.
    const RunFacts facts{std::string(render::formatName(plan->format)), options.codePage,
                         module->path().string(), module->formatName(), moduleBuild(*module)};
    const auto refused = [](const Failure &failure) {
        reportError("--report", failure.reason);
        return kExitFailed;
    };
    // The old report is read before the writer opens the same path. The parser has made sure that
    // --report is given, so the dereference holds.
    if (options.resume) {
        Result<std::vector<bool>> resumed =
            resumeFrom(*options.report, plan->batch.jobs, plan->list.skipped);
        if (!resumed) return refused(resumed.error());
        skip = std::move(*resumed);
    }
    if (options.report) {
        Result<std::unique_ptr<ReportWriter>> opened =
            ReportWriter::open(*options.report, options.resume);
        if (!opened) return refused(opened.error());
        report = std::move(*opened);
        // Every file examined is counted: those that are not documents too.
        for (const SkippedFile &file : plan->list.skipped) {
            // convertOne never sees these files, so their result is filled in by hand from what
            // gathering found.
            FileResult result;
            result.outcome = Outcome::Skipped;
            result.verdict = Verdict::NotADocument;
            result.reason = file.reason;
            result.inputBytes = file.size;
            const Result<void> added =
                report->add(reportLine({file.path, {}, result, {}, {}}, facts));
            if (!added) return refused(added.error());
        }
    }
    Ran ran = runJobs(options, *plan, *module, skip, report, facts);
    return sumUp(ran, plan->batch.jobs.size(), report);
}

}  // namespace

Command addConvertCommand(CLI::App &app, const CommonOptions &common) {
    // Shared with the run callback, because the parser fills the options in after this function
    // has returned.
    auto options = std::make_shared<ConvertOptions>();
    CLI::App *command = app.add_subcommand("convert", "Convert documents");
    declareOptions(*command, *options);
    // common is captured by reference, so it must outlive the returned Command. That way its
    // values are read when the command runs, after parsing.
    return {command, [&common, options] { return runConvert(common, *options); }};
}

}  // namespace qaw::tool
