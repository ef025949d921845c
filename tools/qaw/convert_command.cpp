// qaw convert: documents to text, HTML, ODT or the call trace, one or many at a time.
#include <unistd.h>

#include <thread>

#include "batch.h"
#include "commands.h"
#include "console.h"
#include "files.h"
#include "json.h"
#include "qaw/host/fd_file.h"

namespace qaw::tool {
namespace {

struct Outcome {
    bool converted = false;
    std::string reason;
};

struct Conversion {
    const host::Module &module;
    render::Format format;
    const render::CodePage &codePage;
};

Outcome convertOne(const Conversion &conversion, const Job &job) {
    InputFile input = InputFile::open(job.input);
    if (!input.error.empty()) return {false, input.error};
    host::FdFile file(input.fd.get());
    try {
        OutputFile output(job.output);
        render::ConvertResult result;
        try {
            result = render::convert(conversion.module, file.hostFile(), conversion.format,
                                     conversion.codePage, output.output());
        } catch (const render::OutputError &error) {
            return {false, "cannot write " + job.output.string() + ": " + error.what()};
        }
        if (result.status == render::ConvertStatus::NotADocument &&
            leadingBytes(input.fd.get(), kDocumentSignature.size()) == kDocumentSignature) {
            return {false, result.reason +
                               " (it begins with the format's signature but the "
                               "module refuses it: damaged or truncated?)"};
        }
        if (!result.ok()) return {false, result.reason};
        output.commit();
    } catch (const std::exception &error) {
        return {false, error.what()};
    }
    return {true, {}};
}

std::string moduleBuild(const host::Module &module) {
    return module.buildDate() + " " + module.buildTime();
}

// One line per input: the record an archive keeps of the migration.
void writeReport(const std::filesystem::path &path, const std::vector<Job> &jobs,
                 const std::vector<Outcome> &outcomes, const host::Module &module,
                 const ConvertOptions &options) {
    OutputFile report(path);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Outcome &outcome = outcomes[i];
        JsonObject line;
        line.field("input", jobs[i].input.string())
            .field("output", jobs[i].output.string())
            .field("outcome", outcome.converted ? "converted" : "failed")
            .optionalField("reason",
                           outcome.converted ? std::nullopt : std::optional(outcome.reason))
            .field("format", options.format)
            .field("codepage", options.codePage)
            .field("tool", "qaw")
            .field("tool_version", toolVersion())
            .field("module", module.path().string())
            .field("module_format", module.formatName())
            .field("module_build", moduleBuild(module));
        report.output().write(line.str() + "\n");
    }
    report.commit();
}

}  // namespace

int runConvert(const CommonOptions &common, const ConvertOptions &options) {
    const std::optional<render::Format> format = render::parseFormat(options.format);
    if (!format) {
        reportError("convert", "unknown output format '" + options.format + "'");
        return kExitUsage;
    }
    if (!options.output && !options.outdir) {
        reportError("convert",
                    "say where the output goes: -o OUT (- for standard output) or "
                    "--outdir DIR");
        return kExitUsage;
    }
    if (options.output && options.inputs.size() > 1) {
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
    (void)processUmask();  // read once, before the workers start

    const Plan plan =
        planBatch(options.inputs, options.output, options.outdir, *format, options.report);
    if (!plan.refusal.empty()) {
        reportError(plan.refusal, "refused; nothing was written");
        return kExitUsage;
    }
    const std::optional<host::Module> module = loadModule(common);
    if (!module) return kExitFailed;
    if (options.outdir) {
        std::error_code error;
        std::filesystem::create_directories(*options.outdir, error);
        if (error) {
            reportError(options.outdir->string(), error.message());
            return kExitFailed;
        }
    }

    const std::size_t total = plan.jobs.size();
    const bool toTerminal = options.output && *options.output == "-";
    Console console(total, !toTerminal && ::isatty(STDERR_FILENO) == 1);
    std::vector<Outcome> outcomes(total);
    const Conversion conversion{*module, *format, *codePage};
    const std::size_t threads =
        options.jobs != 0 ? options.jobs : std::max(1U, std::thread::hardware_concurrency());
    runParallel(total, threads, [&](std::size_t i) {
        outcomes[i] = convertOne(conversion, plan.jobs[i]);
        const std::string name = plan.jobs[i].input.string();
        if (outcomes[i].converted) {
            console.finished(name);
        } else {
            console.failed(name, outcomes[i].reason);
        }
    });
    console.close();

    std::size_t failed = 0;
    for (const Outcome &outcome : outcomes) failed += outcome.converted ? 0 : 1;
    if (total > 1) {
        const std::string summary = "qaw: converted " + std::to_string(total - failed) + " of " +
                                    std::to_string(total) + "; " + std::to_string(failed) +
                                    " failed\n";
        std::fputs(summary.c_str(), stderr);
    }
    if (options.report) {
        try {
            writeReport(*options.report, plan.jobs, outcomes, *module, options);
        } catch (const std::exception &error) {
            reportError("--report", error.what());
            return kExitFailed;
        }
    }
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace qaw::tool
