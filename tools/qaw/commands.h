// The qaw subcommands, each run on its parsed command line. Results are exit statuses:
// 0 all done, 1 some input failed, 2 the command line cannot be carried out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qaw/host/module.h"

namespace qaw::tool {

enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// The tool's own version, the project's.
std::string_view toolVersion();

struct CommonOptions {
    std::optional<std::filesystem::path> module;  // the filter module to load
};

// The module, or nullopt after naming the reason on standard error.
std::optional<host::Module> loadModule(const CommonOptions &common);

struct ConvertOptions {
    std::vector<std::filesystem::path> inputs;
    std::string format = "text";
    std::optional<std::filesystem::path> output;  // -o; "-" is standard output
    std::optional<std::filesystem::path> outdir;
    std::size_t jobs = 0;  // 0: one per processor
    std::string codePage;
    std::optional<std::filesystem::path> report;
};
int runConvert(const CommonOptions &common, const ConvertOptions &options);

struct CheckOptions {
    std::vector<std::filesystem::path> inputs;
    bool json = false;
};
int runCheck(const CommonOptions &common, const CheckOptions &options);

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path output;
};
int runBuild(const BuildOptions &options);

int runVersion(const CommonOptions &common);

}  // namespace qaw::tool
