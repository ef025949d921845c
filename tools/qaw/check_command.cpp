// qaw check: what each file is. The judge decides, from the file's structure and the
// module's read of it to its end: a file that does not begin with the signature is not a
// document, one whose structure or read shows damage is damaged. Of a damaged file it says
// what salvage would recover, or that salvage can recover nothing more.
#include <CLI/CLI.hpp>

#include <memory>

#include <cstdio>

#include "commands.h"
#include "console.h"
#include "examine.h"
#include "input_file.h"
#include "json.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

struct CheckOptions {
    std::vector<std::filesystem::path> inputs;
    bool json = false;
    bool strict = false;
};

// The format's registry entry, recognised by its signature.
constexpr std::string_view kPronomId = "fmt/1045";

struct Finding {
    Examination found;
    std::vector<std::string> warnings;
    std::optional<SalvageChoice> salvage;  // damaged: what salvage makes of it
};

Finding check(const host::Module &module, const std::filesystem::path &path) {
    Finding finding;
    const auto failed = [&finding](const Failure &failure) {
        finding.found.judged = failure;
        return finding;
    };
    const Result<InputFile> opened =
        path == "-" ? InputFile::standardInput() : InputFile::open(path);
    if (!opened) return failed(opened.error());
    const InputFile &input = *opened;
    if (const Result<void> begins = checkBeginning(input.fd.get()); !begins) {
        return failed(begins.error());
    }
    const Result<std::vector<std::uint8_t>> bytes = wholeFile(input.fd.get());
    if (!bytes) return failed(bytes.error());
    finding.found = examine(module, *bytes, host::Reach::Whole);
    if (finding.found.judged.verdict == Verdict::Damaged) {
        finding.salvage = weighSalvage(module, *bytes, finding.found);
        salvage::Result &salvaged = finding.salvage->salvaged;
        if (salvaged) salvaged->image = {};  // only the report is told
    }
    if (finding.found.judged.verdict == Verdict::Document) {
        finding.warnings = finding.found.warnings;
        if (auto warning = noTextWarning(input.size, finding.found.read.characters)) {
            finding.warnings.push_back(std::move(*warning));
        }
    }
    return finding;
}

// What check says of salvage: what it recovers, that it recovers no more than the module's
// own read, or that it recovers nothing.
std::string salvageSentence(const SalvageChoice &choice) {
    if (!choice.salvaged) return "salvage recovers nothing: " + choice.salvaged.error().reason;
    const std::string figures = salvage::describe(choice.salvaged->report);
    return choice.weighing.recoversMore
               ? "salvage reads what is left: " + figures
               : "salvage recovers no more than the module reads: " + figures;
}

void print(const std::filesystem::path &path, const Finding &finding, bool json) {
    const Examination &found = finding.found;
    const Failure &judged = found.judged;
    const bool ofTheFormat =
        judged.verdict == Verdict::Document || judged.verdict == Verdict::Damaged;
    std::string line;
    if (json) {
        JsonObject object;
        object.path("path", path).field("verdict", verdictWord(judged.verdict));
        object.optionalField(
            "format", found.formatName.empty() ? std::nullopt : std::optional(found.formatName));
        if (ofTheFormat) object.field("pronom", kPronomId);
        if (!judged.reason.empty()) object.field("reason", judged.reason);
        // The place the reason names, when it names one.
        if (judged.record) object.number("record", *judged.record);
        if (judged.offset) object.number("offset", *judged.offset);
        if (finding.salvage) {
            const salvage::Result &salvaged = finding.salvage->salvaged;
            object.field("salvageable", finding.salvage->weighing.recoversMore);
            if (salvaged) {
                salvageFields(object, salvaged->report);
            } else {
                object.field("salvage_refusal", salvaged.error().reason);
            }
        }
        object.list("warnings", finding.warnings);
        line = object.str();
    } else {
        for (const std::string &warning : finding.warnings) {
            reportError(lineText(path.native()), "warning: " + warning);
        }
        if (judged.verdict == Verdict::Unreadable) {
            reportError(lineText(path.native()), judged.reason);
            return;
        }
        line = lineText(path.native()) + ": " + std::string(verdictWord(judged.verdict));
        if (!judged.reason.empty()) line += ": " + judged.reason;
        if (finding.salvage) line += "; " + salvageSentence(*finding.salvage);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int runCheck(const CommonOptions &common, const CheckOptions &options) {
    const Result<host::Module> module = loadModule(common);
    if (!module) {
        reportError(kModuleSubject, module.error().reason);
        return kExitFailed;
    }
    bool all = true;
    for (const std::filesystem::path &path : options.inputs) {
        const Finding finding = check(*module, path);
        all = all && finding.found.judged.verdict == Verdict::Document &&
              (!options.strict || finding.warnings.empty());
        print(path, finding, options.json);
    }
    std::fflush(stdout);
    return all ? kExitOk : kExitFailed;
}

}  // namespace

Command addCheckCommand(CLI::App &app, const CommonOptions &common) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App *command = app.add_subcommand("check", "Tell which files are documents");
    command->fallthrough();
    command->footer(
        "Each file is a document, damaged (it begins as one but the module refuses it; what "
        "salvage would recover is said), "
        "not-a-document, or unreadable. Exit status: 0 all are documents; 1 not all (or, "
        "with --strict, one gave a warning); 2 the command line cannot be carried out.");
    command->add_option("FILE", options->inputs, "Files to check (- for stdin)")->required();
    command->add_flag("--json", options->json, "One JSON object per line and file");
    command->add_flag("--strict", options->strict, "A document that gives a warning fails");
    return {command, [&common, options] { return runCheck(common, *options); }};
}

}  // namespace qaw::tool
