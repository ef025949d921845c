// qaw salvage: a damaged document rebuilt into a sound one, kept as a document of its own.
#include <string_view>

#include "commands.h"
#include "console.h"
#include "files.h"
#include "salvaging.h"

namespace qaw::tool {

int runSalvage(const CommonOptions &common, const SalvageOptions &options) {
    const std::string name = options.input.string();
    if (options.output != "-" && sameFile(options.output, options.input)) {
        reportError(options.output.string(),
                    "the repaired document needs a file of its own, not the input; nothing was "
                    "written");
        return kExitUsage;
    }
    const InputFile input = InputFile::open(options.input);
    if (!input.error.empty()) {
        reportError(name, input.error);
        return kExitFailed;
    }
    const salvage::Result salvaged = salvageFile(input.fd.get());
    if (!salvaged.ok()) {
        reportError(name, "salvage recovers nothing: " + salvaged.refusal);
        return kExitFailed;
    }
    const std::optional<host::Module> module = loadModule(common);
    if (!module) return kExitFailed;
    // The image is what the module will be given: it must read, or it is not written.
    if (!imageReads(*module, salvaged.image)) {
        reportError(name, "the salvaged image does not read; nothing was written");
        return kExitFailed;
    }
    try {
        writeWholeFile(options.output, salvaged.image);
    } catch (const std::exception &error) {
        reportError(options.output.string(), error.what());
        return kExitFailed;
    }
    if (!salvaged.report.damaged()) {
        reportError(name, "sound: nothing to salvage; " + options.output.string() +
                              " holds the same document");
        return kExitOk;
    }
    reportError(name, "salvaged: " + salvage::describe(salvaged.report));
    return kExitFailed;  // the document is not whole
}

}  // namespace qaw::tool
