// qaw: converts, checks and builds "Q&A Write" documents.
#include <CLI/CLI.hpp>

#include <cstdio>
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
    convertCommand->add_option("FILE", convert.inputs, "Documents to convert")->required();
    convertCommand->add_option("--to", convert.format, "Output format")
        ->check(CLI::IsMember({"text", "html", "odt", "events"}))
        ->capture_default_str();
    CLI::Option *output =
        convertCommand->add_option("-o,--output", convert.output, "Output file (- for stdout)");
    convertCommand->add_option("--outdir", convert.outdir, "Directory for the outputs")
        ->excludes(output);
    convertCommand->add_option("-j,--jobs", convert.jobs, "Documents converted at once")
        ->check(CLI::PositiveNumber);
    convertCommand->add_option("--codepage", convert.codePage, "The documents' code page (iconv)")
        ->capture_default_str();
    convertCommand->add_option("--report", convert.report, "Write a JSON line per input here");

    CheckOptions check;
    CLI::App *checkCommand = app.add_subcommand("check", "Tell which files are documents");
    checkCommand->fallthrough();
    checkCommand->add_option("FILE", check.inputs, "Files to check")->required();
    checkCommand->add_flag("--json", check.json, "One JSON object per line and file");

    BuildOptions build;
    CLI::App *buildCommand = app.add_subcommand("build", "Write a document from markup");
    buildCommand->add_option("SOURCE", build.source, "Markup source")->required();
    buildCommand->add_option("-o,--output", build.output, "Document to write")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int status = app.exit(error);
        return status == 0 ? kExitOk : kExitUsage;
    }
    if (version) return runVersion(common);
    if (convertCommand->parsed()) return runConvert(common, convert);
    if (checkCommand->parsed()) return runCheck(common, check);
    if (buildCommand->parsed()) return runBuild(build);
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
