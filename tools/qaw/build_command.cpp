// qaw build: a document from the writer's markup.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <memory>

#include <array>
#include <cerrno>
#include <system_error>

#include "commands.h"
#include "console.h"
#include "input_file.h"
#include "output_file.h"
#include "paths.h"
#include "qaw/host/fd_io.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

namespace qaw::tool {
namespace {

struct BuildOptions {
    std::filesystem::path source;
    std::filesystem::path output;
};

// The document is built whole in memory before the output is touched, so unreadable source or
// refused markup leaves an existing output as it was.
int runBuild(const BuildOptions &options) {
    // Has to come before the write, which would replace the markup with the document made from it.
    // Standard output is no file to compare.
    if (options.output != "-" && sameFile(options.output, options.source)) {
        reportError(options.output.string(), "the output would overwrite the source; refused");
        return kExitUsage;
    }
    const Result<InputFile> input = InputFile::open(options.source);
    if (!input) {
        reportError(options.source.string(), input.error().reason);
        return kExitFailed;
    }
    std::string source;
    // The result is an errno value, with 0 for success, hence the generic category for its
    // message.
    if (const int error = host::readAll(input->fd.get(), source)) {
        reportError(options.source.string(), std::generic_category().message(error));
        return kExitFailed;
    }
    std::vector<std::uint8_t> document;
    try {
        document = writer::build(writer::parseMarkup(source));
    } catch (const std::exception &error) {  // the writer's refusal of the markup
        reportError(options.source.string(), error.what());
        return kExitFailed;
    }
    if (const Result<void> written = writeWholeFile(options.output, document); !written) {
        reportError(options.source.string(), written.error().reason);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

Command addBuildCommand(CLI::App &app) {
    // The parser writes into these fields when it parses, after this function has returned. The
    // copy of the pointer in the run callback keeps them alive until then, so the Command must
    // outlive the parsing.
    auto options = std::make_shared<BuildOptions>();
    CLI::App *command = app.add_subcommand("build", "Write a document from markup");
    command->add_option("SOURCE", options->source, "Markup source")->required();
    command->add_option("-o,--output", options->output, "Document to write")->required();
    return {command, [options] { return runBuild(*options); }};
}

}  // namespace qaw::tool
