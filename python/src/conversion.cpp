#include "conversion.h"

#include <memory>

#include "judge.h"
#include "qaw/host/memory_file.h"
#include "staged_file.h"

namespace qaw::python {
namespace {

std::string titleOf(const Source &source) {
    return source.isPath() ? render::titleFromPath(source.name()) : std::string();
}

// Converts the document behind file into the request's target or into memory.
render::ConvertResult convertFile(const host::Module &module, HostFile &file, const Source &source,
                                  const ConversionRequest &request, ConversionResult &out) {
    const render::DocumentInfo info{titleOf(source)};
    if (!request.target) {
        render::StringOutput output;
        render::ConvertResult result =
            render::convert(module, file, request.format, *request.codePage, output, info);
        if (result.ok()) out.bytes = std::move(output.text);
        return result;
    }
    StagedFile staged(*request.target);
    render::ConvertResult result =
        render::convert(module, file, request.format, *request.codePage, staged.output(), info);
    if (result.ok()) staged.commit();
    return result;
}

}  // namespace

DocumentError refusal(const host::Module &module, const Source &source, DocumentError met) {
    if (met.kind == Failure::Unreadable) return met;
    const Judgement judged = judge(module, source);
    if (judged.verdict == Verdict::Document) return met;
    return {judged.verdict == Verdict::NotADocument ? Failure::NotADocument : Failure::Damaged,
            judged.reason, source.name()};
}

ConversionResult convertSource(const host::Module &module, const Source &source,
                               const ConversionRequest &request) {
    ConversionResult out;
    const std::unique_ptr<host::FdFile> file = source.reopen();
    const render::ConvertResult result =
        convertFile(module, file->hostFile(), source, request, out);
    if (result.status == render::ConvertStatus::Failed) {
        throw DocumentError{Failure::Unreadable, result.reason, source.name()};
    }
    if (result.ok()) {
        out.replacedBytes = result.replacedBytes;
        return out;
    }
    DocumentError refused =
        refusal(module, source, {Failure::Damaged, result.reason, source.name()});
    if (!request.salvage || refused.kind != Failure::Damaged) throw refused;
    const SalvageResult salvaged = salvageSource(module, source);
    host::MemoryFile image(salvaged.image);
    const render::ConvertResult again = convertFile(module, image.hostFile(), source, request, out);
    if (!again.ok()) {
        throw DocumentError{Failure::Damaged,
                            refused.reason + "; the salvaged image does not read either",
                            source.name()};
    }
    out.replacedBytes = again.replacedBytes;
    out.salvaged = salvaged.report;
    out.damage = refused.reason;
    return out;
}

SalvageResult salvageSource(const host::Module &module, const Source &source) {
    salvage::Result salvaged = salvage::salvage(source.whole());
    if (!salvaged.ok()) {
        const Judgement judged = judge(module, source);
        throw DocumentError{
            judged.verdict == Verdict::NotADocument ? Failure::NotADocument : Failure::Damaged,
            "salvage recovers nothing: " + salvaged.refusal, source.name()};
    }
    // The image is what the module will be given: it must read.
    host::MemoryFile file(salvaged.image);
    render::StringOutput discard;
    render::CodePage plain;
    if (!render::convert(module, file.hostFile(), render::Format::Events, plain, discard).ok()) {
        throw DocumentError{Failure::Damaged, "the salvaged image does not read", source.name()};
    }
    return {std::move(salvaged.image), salvaged.report};
}

}  // namespace qaw::python
