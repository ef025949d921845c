// qaw: converts, checks and builds "Q&A Write" documents.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>

#include "commands.h"
#include "console.h"
#include "qaw/render/code_page.h"

namespace qaw::tool {

std::string_view toolVersion() {
    return QAW_TOOL_VERSION;
}

std::optional<host::Module> loadModule(const CommonOptions &common) {
    auto module = host::Module::load(common.module);
    if (!module) {
        reportError("filter module", module.error().message);
        return std::nullopt;
    }
    return std::move(module).value();
}

int runVersion(const CommonOptions &common) {
    std::printf("qaw %s\n", QAW_TOOL_VERSION);
    std::fflush(stdout);
    const std::optional<host::Module> module = loadModule(common);
    if (!module) return kExitFailed;
    std::printf("module %s: %s, built %s %s\n", module->path().c_str(),
                module->formatName().c_str(), module->buildDate().c_str(),
                module->buildTime().c_str());
    return kExitOk;
}

namespace {

// CLI11's PositiveNumber names its range up to the largest double, 300 digits long.
CLI::Validator atLeastOne() {
    return {[](const std::string &value) -> std::string {
                unsigned long long number = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), number);
                if (error != std::errc() || end != value.data() + value.size() || number == 0) {
                    return "'" + value + "' is not a number of documents, 1 or more";
                }
                return {};
            },
            "N>=1"};
}

int run(int argc, char **argv) {
    CLI::App app{"Converts, checks and builds \"Q&A Write\" documents.", "qaw"};
    app.require_subcommand(0, 1);
    CommonOptions common;
    bool version = false;
    app.add_flag("--version", version, "Print the tool's and the module's versions");
    app.add_option("--module", common.module, "The filter module to load (libqawfilter.so)");

    ConvertOptions convert;
    convert.codePage = std::string(render::kDefaultCodePage);
    CLI::App *convertCommand = app.add_subcommand("convert", "Convert documents");
    convertCommand->fallthrough();
    convertCommand->footer(kExitStatusHelp);
    convertCommand->add_option("FILE", convert.inputs, "Documents to convert (- for stdin)");
    convertCommand
        ->add_option("-t,--to", convert.format,
                     "Output format (default: the one -o's extension names, .txt .html .odt "
                     ".jsonl, else text)")
        ->check(CLI::IsMember({"text", "txt", "html", "odt", "events"}));
    CLI::Option *output =
        convertCommand->add_option("-o,--output", convert.output, "Output file (- for stdout)");
    CLI::Option *outdir =
        convertCommand->add_option("--outdir", convert.outdir, "Directory for the outputs")
            ->excludes(output);
    convertCommand
        ->add_option("--keep-tree", convert.keepTree,
                     "Mirror the inputs' folders below ROOT in the --outdir")
        ->needs(outdir);
    convertCommand->add_option("--files-from", convert.filesFrom,
                               "Read input paths from FILE (- for stdin), one a line");
    convertCommand->add_flag("-0,--null", convert.nulSeparated,
                             "--files-from paths are separated by NUL bytes");
    convertCommand->add_flag("-r,--recursive", convert.recursive,
                             "Take the documents under a directory, by their signature");
    convertCommand
        ->add_option("-j,--jobs", convert.jobs,
                     "Documents converted at once (default: one per processor, " +
                         std::to_string(std::max(1U, std::thread::hardware_concurrency())) +
                         " here)")
        ->check(atLeastOne());
    convertCommand->add_option("--codepage", convert.codePage, "The documents' code page (iconv)")
        ->capture_default_str();
    convertCommand->add_option("--faces", convert.faces,
                               "Show selectors in faces: FILE of lines N = FACE (HTML, ODT)");
    CLI::Option *report =
        convertCommand->add_option("--report", convert.report, "Write a JSON line per input here");
    convertCommand
        ->add_flag("--resume", convert.resume,
                   "Skip the inputs the report shows converted and unchanged; append the rest")
        ->needs(report);
    convertCommand->add_flag("--strict", convert.strict, "Fail the inputs that give a warning");
    convertCommand->add_flag("-q,--quiet", convert.quiet, "No progress line on a terminal");
    convertCommand->add_flag("--no-sync", convert.noSync,
                             "Do not flush outputs to disk (faster; a power loss may lose them)");

    convertCommand->add_flag("--salvage", convert.salvage,
                             "Convert what a damaged document still holds (outcome salvaged, "
                             "exit status 1)");

    CheckOptions check;
    CLI::App *checkCommand = app.add_subcommand("check", "Tell which files are documents");
    checkCommand->fallthrough();
    checkCommand->footer(
        "Each file is a document, damaged (it begins as one but the module refuses it; what "
        "salvage would recover is said), "
        "not-a-document, or unreadable. Exit status: 0 all are documents; 1 not all (or, "
        "with --strict, one gave a warning); 2 the command line cannot be carried out.");
    checkCommand->add_option("FILE", check.inputs, "Files to check (- for stdin)")->required();
    checkCommand->add_flag("--json", check.json, "One JSON object per line and file");
    checkCommand->add_flag("--strict", check.strict, "A document that gives a warning fails");

    BuildOptions build;
    CLI::App *buildCommand = app.add_subcommand("build", "Write a document from markup");
    buildCommand->add_option("SOURCE", build.source, "Markup source")->required();
    buildCommand->add_option("-o,--output", build.output, "Document to write")->required();

    SalvageOptions salvageOptions;
    CLI::App *salvageCommand = app.add_subcommand(
        "salvage", "Rebuild a damaged document into a sound one from what it still holds");
    salvageCommand->footer(
        "Standard error says what was recovered, supplied and dropped. Exit status: 0 the "
        "document was sound; 1 it was damaged and salvaged, or nothing could be recovered; 2 "
        "the command line cannot be carried out.");
    salvageCommand->add_option("FILE", salvageOptions.input, "Damaged document")->required();
    salvageCommand
        ->add_option("-o,--output", salvageOptions.output,
                     "Repaired document to write (- for stdout)")
        ->required();

    ReportOptions reportOptions;
    CLI::App *reportCommand =
        app.add_subcommand("report", "Summarise the reports of one or more convert runs");
    reportCommand->add_option("FILE", reportOptions.reports, "Reports (JSON lines)")->required();

    app.footer(kExitStatusHelp);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        if (error.get_exit_code() == 0) return app.exit(error);  // --help
        reportError("usage", error.what());
        std::fputs("qaw: run 'qaw --help' (or 'qaw COMMAND --help') for the usage\n", stderr);
        return kExitUsage;
    }
    if (version) return runVersion(common);
    if (convertCommand->parsed()) return runConvert(common, convert);
    if (checkCommand->parsed()) return runCheck(common, check);
    if (buildCommand->parsed()) return runBuild(build);
    if (reportCommand->parsed()) return runReport(reportOptions);
    if (salvageCommand->parsed()) return runSalvage(common, salvageOptions);
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
}

}  // namespace
}  // namespace qaw::tool

int main(int argc, char **argv) {
    try {
        return qaw::tool::run(argc, argv);
    } catch (const std::exception &error) {
        qaw::tool::reportError("error", error.what());
        return qaw::tool::kExitFailed;
    }
}
