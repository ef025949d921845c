// The qaw subcommands, each run on its parsed command line. Results are exit statuses:
// 0 all done, 1 some input failed, 2 the command line cannot be carried out, 128 + the
// signal's number when a batch was interrupted (130 SIGINT, 143 SIGTERM).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qaw/host/module.h"

namespace qaw::tool {

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The exit statuses as --help and the manual list them.
inline constexpr const char *kExitStatusHelp =
    "Exit status: 0 every input done; 1 some input failed (or gave a warning, with "
    "--strict); 2 the command line cannot be carried out, nothing was written; 130 or 143 "
    "interrupted by SIGINT or SIGTERM (finished outputs and their report lines kept).\n";

// The tool's own version, the project's.
std::string_view toolVersion();

struct CommonOptions {
    std::optional<std::filesystem::path> module;  // the filter module to load
};

// The module, or nullopt after naming the reason on standard error.
std::optional<host::Module> loadModule(const CommonOptions &common);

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
    std::string codePage;
    std::optional<std::filesystem::path> faces;  // what each selector shows in
    std::optional<std::filesystem::path> report;
    bool resume = false;
    bool strict = false;
    bool quiet = false;
    bool noSync = false;
    bool salvage = false;  // convert what a refused document still holds
};
int runConvert(const CommonOptions &common, const ConvertOptions &options);

struct CheckOptions {
    std::vector<std::filesystem::path> inputs;
    bool json = false;
    bool strict = false;
};
int runCheck(const CommonOptions &common, const CheckOptions &options);

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path output;
};
int runBuild(const BuildOptions &options);

struct ReportOptions {
    std::vector<std::filesystem::path> reports;
};
int runReport(const ReportOptions &options);

struct SalvageOptions {
    std::filesystem::path input;
    std::filesystem::path output;
};
int runSalvage(const CommonOptions &common, const SalvageOptions &options);

int runVersion(const CommonOptions &common);

}  // namespace qaw::tool
