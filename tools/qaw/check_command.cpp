// qaw check: whether each file is a "Q&A Write" document. The module decides: what it
// refuses to open is not one, whatever its first bytes say.
#include <cstdio>

#include "commands.h"
#include "console.h"
#include "files.h"
#include "json.h"
#include "qaw/host/document.h"
#include "qaw/host/fd_file.h"

namespace qaw::tool {
namespace {

// The format's registry entry, recognised by kDocumentSignature.
constexpr std::string_view kPronomId = "fmt/1045";

enum class Verdict : std::uint8_t { Document, NotADocument, Unreadable };

struct Finding {
    Verdict verdict = Verdict::Unreadable;
    std::string reason;      // Unreadable: why
    std::string formatName;  // Document: the name the module gave
    bool pronom = false;
};

Finding examine(const host::Module &module, const std::filesystem::path &path) {
    Finding finding;
    InputFile input = InputFile::open(path);
    if (!input.error.empty()) {
        finding.reason = input.error;
        return finding;
    }
    finding.pronom = leadingBytes(input.fd.get(), kDocumentSignature.size()) == kDocumentSignature;
    host::FdFile file(input.fd.get());
    auto document = host::Document::open(module, file.hostFile());
    if (document) {
        finding.verdict = Verdict::Document;
        finding.formatName = document->openInfo().name;
    } else if (document.error().code == host::ErrorCode::NotADocument) {
        finding.verdict = Verdict::NotADocument;
    } else {
        finding.reason = document.error().message;
    }
    return finding;
}

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Document:
            return "document";
        case Verdict::NotADocument:
            return "not-a-document";
        case Verdict::Unreadable:
            break;
    }
    return "unreadable";
}

void print(const std::filesystem::path &path, const Finding &finding, bool json) {
    std::string line;
    if (json) {
        JsonObject object;
        object.field("path", path.string()).field("verdict", verdictName(finding.verdict));
        object.optionalField("format", finding.verdict == Verdict::Document
                                           ? std::optional(finding.formatName)
                                           : std::nullopt);
        if (finding.verdict == Verdict::Unreadable) object.field("reason", finding.reason);
        if (finding.pronom) object.field("pronom", kPronomId);
        line = object.str();
    } else if (finding.verdict == Verdict::Unreadable) {
        reportError(path.string(), finding.reason);
        return;
    } else if (finding.verdict == Verdict::Document) {
        line = path.string() + ": " + finding.formatName + " document";
    } else {
        line = path.string() + ": not a Q&A Write document";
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
        const Finding finding = examine(*module, path);
        all = all && finding.verdict == Verdict::Document;
        print(path, finding, options.json);
    }
    std::fflush(stdout);
    return all ? kExitOk : kExitFailed;
}

}  // namespace qaw::tool
