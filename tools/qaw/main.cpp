// qaw: converts, checks and builds "Q&A Write" documents.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <string>

#include "commands.h"
#include "console.h"

namespace qaw::tool {

std::string_view toolVersion() {
    return QAW_TOOL_VERSION;
}

// Turns the loader's error into the tool's own failure, keeping its message; on success the module
// is moved out to the caller.
Result<host::Module> loadModule(const CommonOptions &common) {
    auto module = host::Module::load(common.module);
    if (!module) return unreadable(module.error().message);
    return std::move(module).value();
}

int runVersion(const CommonOptions &common) {
    std::printf("qaw %s\n", QAW_TOOL_VERSION);
    // Flushed first, so that the tool's version is out before loading the module can fail and
    // report on standard error.
    std::fflush(stdout);
    const Result<host::Module> module = loadModule(common);
    if (!module) {
        reportError(kModuleSubject, module.error().reason);
        return kExitFailed;
    }
    std::printf("module %s: %s, built %s %s\n", module->path().c_str(),
                module->formatName().c_str(), module->buildDate().c_str(),
                module->buildTime().c_str());
    return kExitOk;
}

namespace {

int run(int argc, char **argv) {
    CLI::App app{"Converts, checks and builds \"Q&A Write\" documents.", "qaw"};
    // Zero commands must be allowed for --version to work alone; more than one is a parse error.
    app.require_subcommand(0, 1);
    CommonOptions common;
    bool version = false;
    app.add_flag("--version", version, "Print the tool's and the module's versions");
    app.add_option("--module", common.module, "The filter module to load (libqawfilter.so)");
    // The commands have to be registered before the parse, or their names would be unknown to it.
    const std::array commands{addConvertCommand(app, common), addCheckCommand(app, common),
                              addBuildCommand(app), addSalvageCommand(app, common),
                              addReportCommand(app)};

    app.footer(kExitStatusHelp);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // CLI11 reports a help request as an exception too, with exit code 0; app.exit prints the
        // help and returns that code.
        if (error.get_exit_code() == 0) return app.exit(error);  // --help
        reportError("usage", error.what());
        std::fputs("qaw: run 'qaw --help' (or 'qaw COMMAND --help') for the usage\n", stderr);
        return kExitUsage;
    }
    // Tested before the commands, so --version wins over a command given beside it.
    if (version) return runVersion(common);
    for (const Command &command : commands) {
        if (command.parser->parsed()) return command.run();
    }
    // Neither a command nor --version was given: the help goes to standard error and the status is
    // that of a usage error.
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
