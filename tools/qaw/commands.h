// The qaw subcommands. Each declares its own options on the command line's parser and
// runs on them once parsed. Results are exit statuses: 0 all done, 1 some input failed, 2
// the command line cannot be carried out, 128 + the signal's number when a batch was
// interrupted (130 SIGINT, 143 SIGTERM).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "failure.h"
#include "qaw/host/module.h"

namespace CLI {
class App;
}  // namespace CLI

namespace qaw::tool {

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The exit statuses as --help and the manual list them.
inline constexpr const char *kExitStatusHelp =
    "Exit status: 0 every input done; 1 some input failed (or gave a warning, with "
    "--strict); 2 the command line cannot be carried out, nothing was written; 130 or 143 "
    "interrupted by SIGINT or SIGTERM (finished outputs and their report lines kept).\n";

// The tool's own version, the project's.
std::string_view toolVersion();

// The options every command takes, before the command's name.
struct CommonOptions {
    std::optional<std::filesystem::path> module;  // the filter module to load
};

// The module, or why it cannot be loaded (unreadable: the reason names the library), which
// the command names on standard error as the subject below.
Result<host::Module> loadModule(const CommonOptions &common);
inline constexpr std::string_view kModuleSubject = "filter module";

// A subcommand declared on the parser: its own parser, and what runs it once parsed.
struct Command {
    CLI::App *parser;
    std::function<int()> run;
};

// Each adds its subcommand to app; common is read when the command runs.
Command addConvertCommand(CLI::App &app, const CommonOptions &common);
Command addCheckCommand(CLI::App &app, const CommonOptions &common);
Command addBuildCommand(CLI::App &app);
Command addSalvageCommand(CLI::App &app, const CommonOptions &common);
Command addReportCommand(CLI::App &app);

int runVersion(const CommonOptions &common);

}  // namespace qaw::tool
