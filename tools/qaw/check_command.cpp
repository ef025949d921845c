// qaw check: what each file is. The module decides, reading each document to its end:
// what it refuses is damaged when it begins with the format's signature, and otherwise not
// a document at all. Of a damaged file it says what salvage would recover, or that salvage
// can recover nothing.
#include <cstdio>

#include "commands.h"
#include "console.h"
#include "examine.h"
#include "files.h"
#include "json.h"
#include "progress.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

// The format's registry entry, recognised by its signature.
constexpr std::string_view kPronomId = "fmt/1045";

struct Finding {
    Examination found;
    std::vector<std::string> warnings;
    std::optional<salvage::Result> salvaged;  // damaged: what salvage makes of it
};

Finding check(const host::Module &module, const std::filesystem::path &path) {
    Finding finding;
    InputFile input = path == "-" ? InputFile::standardInput() : InputFile::open(path);
    if (!input.error.empty()) {
        finding.found.verdict = Verdict::Unreadable;
        finding.found.reason = input.error;
        return finding;
    }
    WatchedFile file(input.fd.get(), nullptr, nullptr);
    finding.found = examine(module, file.hostFile(), input.fd.get(), Reach::Whole);
    if (finding.found.verdict == Verdict::Document && finding.found.characters == 0 &&
        input.size > kNoTextWarningBytes && salvageFindsText(input.fd.get())) {
        finding.found.verdict = Verdict::Damaged;
        finding.found.reason = noTextDamagedReason();
    }
    if (finding.found.verdict == Verdict::Damaged) {
        finding.salvaged = salvageFile(input.fd.get());
        finding.salvaged->image = {};  // only the report is told
    }
    if (finding.found.verdict == Verdict::Document) {
        if (auto warning = noTextWarning(input.size, finding.found.characters)) {
            finding.warnings.push_back(std::move(*warning));
        }
    }
    return finding;
}

void print(const std::filesystem::path &path, const Finding &finding, bool json) {
    const Examination &found = finding.found;
    const bool ofTheFormat =
        found.verdict == Verdict::Document || found.verdict == Verdict::Damaged;
    std::string line;
    if (json) {
        JsonObject object;
        object.path("path", path).field("verdict", verdictWord(found.verdict));
        object.optionalField(
            "format", found.formatName.empty() ? std::nullopt : std::optional(found.formatName));
        if (ofTheFormat) object.field("pronom", kPronomId);
        if (!found.reason.empty()) object.field("reason", found.reason);
        if (finding.salvaged) {
            object.field("salvageable", finding.salvaged->ok());
            if (finding.salvaged->ok()) {
                salvageFields(object, finding.salvaged->report);
            } else {
                object.field("salvage_refusal", finding.salvaged->refusal);
            }
        }
        object.list("warnings", finding.warnings);
        line = object.str();
    } else {
        for (const std::string &warning : finding.warnings) {
            reportError(lineText(path.native()), "warning: " + warning);
        }
        if (found.verdict == Verdict::Unreadable) {
            reportError(lineText(path.native()), found.reason);
            return;
        }
        line = lineText(path.native()) + ": " + std::string(verdictWord(found.verdict));
        if (!found.reason.empty()) line += ": " + found.reason;
        if (finding.salvaged) {
            line +=
                finding.salvaged->ok()
                    ? "; salvage reads what is left: " + salvage::describe(finding.salvaged->report)
                    : "; salvage recovers nothing: " + finding.salvaged->refusal;
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int runCheck(const CommonOptions &common, const CheckOptions &options) {
    const std::optional<host::Module> module = loadModule(common);
    if (!module) return kExitFailed;
    bool all = true;
    for (const std::filesystem::path &path : options.inputs) {
        const Finding finding = check(*module, path);
        all = all && finding.found.verdict == Verdict::Document &&
              (!options.strict || finding.warnings.empty());
        print(path, finding, options.json);
    }
    std::fflush(stdout);
    return all ? kExitOk : kExitFailed;
}

}  // namespace qaw::tool
