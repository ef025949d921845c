// qaw salvage: a damaged document rebuilt into a sound one, kept as a document of its own.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string_view>

#include "commands.h"
#include "console.h"
#include "examine.h"
#include "input_file.h"
#include "output_file.h"
#include "paths.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

struct SalvageOptions {
    std::filesystem::path input;
    std::filesystem::path output;
};

// Checks that cost little come first: the paths, then the input, then the module. Output is
// written at only two points, for a sound document and for one where salvage recovers more, and
// each path reports its result through reportError.
int runSalvage(const CommonOptions &common, const SalvageOptions &options) {
    const std::string name = options.input.string();
    // Tested before anything is opened, because writing the output over the input would destroy
    // the only source for salvage. "-" is standard output and is not compared as a path.
    if (options.output != "-" && sameFile(options.output, options.input)) {
        reportError(options.output.string(),
                    "the repaired document needs a file of its own, not the input; nothing was "
                    "written");
        return kExitUsage;
    }
    const Result<InputFile> opened = InputFile::open(options.input);
    if (!opened) {
        reportError(name, opened.error().reason);
        return kExitFailed;
    }
    const InputFile &input = *opened;
    const Result<std::vector<std::uint8_t>> bytes = wholeFile(input.fd.get());
    if (!bytes) {
        reportError(name, bytes.error().reason);
        return kExitFailed;
    }
    const Result<host::Module> module = loadModule(common);
    if (!module) {
        reportError(kModuleSubject, module.error().reason);
        return kExitFailed;
    }
    const Examination found = examine(*module, *bytes, host::Reach::Whole);
    // Empty unless the module's read was judged Damaged, so the messages below can put it in front
    // unconditionally.
    const std::string damage =
        found.judged.verdict == Verdict::Damaged ? "damaged: " + found.judged.reason + "; " : "";
    // Weighed as every host weighs it, so that all agree on whether salvage recovers something.
    const SalvageChoice choice = weighSalvage(*module, *bytes, found);
    const salvage::Result &salvaged = choice.salvaged;
    // Needs all three: salvage made an image, its report shows no damage, and the module's read
    // was judged a document. The image is still written, so the output exists on success, and this
    // is the only path that returns kExitOk.
    if (salvaged && !salvaged->report.damaged() && found.judged.verdict == Verdict::Document) {
        if (const Result<void> written = writeWholeFile(options.output, salvaged->image);
            !written) {
            reportError(options.output.string(), written.error().reason);
            return kExitFailed;
        }
        reportError(name, "sound: nothing to salvage; " + options.output.string() +
                              " holds the same document");
        return kExitOk;
    }
    // When salvage refused the input there is no image, and the reason stands alone. When it made
    // one that recovers no more than the module's own read, the message adds that nothing was
    // written.
    if (!choice.weighing.recoversMore) {
        reportError(name,
                    damage + choice.weighing.why + (salvaged.ok() ? "; nothing was written" : ""));
        return kExitFailed;
    }
    // Dereferencing salvaged relies on the weighing: recoversMore is not set for a refusal, so an
    // image exists here.
    if (const Result<void> written = writeWholeFile(options.output, salvaged->image); !written) {
        reportError(options.output.string(), written.error().reason);
        return kExitFailed;
    }
    reportError(name, damage + "salvaged: " + salvage::describe(salvaged->report));
    return kExitFailed;  // the document is not whole
}

}  // namespace

Command addSalvageCommand(CLI::App &app, const CommonOptions &common) {
    auto options = std::make_shared<SalvageOptions>();
    CLI::App *command = app.add_subcommand(
        "salvage", "Rebuild a damaged document into a sound one from what it still holds");
    command->footer(
        "Standard error says what was recovered, supplied and dropped. Exit status: 0 the "
        "document was sound; 1 it was damaged and salvaged, or nothing could be recovered; 2 "
        "the command line cannot be carried out.");
    command->add_option("FILE", options->input, "Damaged document")->required();
    command->add_option("-o,--output", options->output, "Repaired document to write (- for stdout)")
        ->required();
    // The options are shared with the callback, but common is held by reference and must outlive
    // the returned command.
    return {command, [&common, options] { return runSalvage(common, *options); }};
}

}  // namespace qaw::tool
