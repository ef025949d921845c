#include "conversion.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "judge.h"
#include "qaw/host/memory_file.h"
#include "qaw/host/whole_read.h"
#include "qaw/render/warnings.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/weigh.h"
#include "staged_file.h"

namespace qaw::python {
namespace {

std::string titleOf(const Source &source) {
    return source.isPath() ? render::titleFromPath(source.name()) : std::string();
}

// Where a conversion's bytes go: the target, staged until the verdict allows it, or memory.
class Destination {
  public:
    // sizeHint: what the output is likely to take, so that memory grows once.
    Destination(const ConversionRequest &request, std::size_t sizeHint) {
        if (request.target) {
            staged_ = std::make_unique<StagedFile>(*request.target, request.sync);
        } else {
            memory_.text.reserve(sizeHint);
        }
    }
    render::Output &output() { return staged_ ? staged_->output() : memory_; }
    // Throws WriteError when the conversion could not write the target: before any verdict,
    // as the write stopped it.
    void raiseFailure() const {
        if (staged_) staged_->raiseFailure();
    }
    // Whether what is written can still be dropped (not so for a device or FIFO).
    bool revocable() const { return !staged_ || staged_->staged(); }
    // Puts the bytes in place: into the target, or into bytes.
    void keep(std::string &bytes) {
        if (staged_) {
            staged_->commit();
        } else {
            bytes = std::move(memory_.text);
        }
    }

  private:
    std::unique_ptr<StagedFile> staged_;
    render::StringOutput memory_;
};

salvage::ReadEnd readEnd(const render::ConvertResult &result) {
    if (result) return salvage::ReadEnd::Ended;
    return result.error().verdict == host::Verdict::NotADocument ? salvage::ReadEnd::Refused
                                                                 : salvage::ReadEnd::Failed;
}

void addReplacedBytesWarning(ConversionResult &out, const render::ConvertResult &result,
                             const ConversionRequest &request) {
    if (auto warning = render::replacedBytesWarning(result ? result->replacedBytes : 0,
                                                    request.codePage->name())) {
        out.warnings.push_back(std::move(*warning));
    }
}

// Whether the module's read of bytes yields a character, as qaw's check for a document
// without text reads it: to the end of the first paragraph that has one.
bool yieldsText(const host::Module &module, std::span<const std::uint8_t> bytes) {
    return host::readWhole(module, bytes, nullptr, host::Reach::FirstText).characters > 0;
}

// Salvage's weighing, which every host shares, of what it recovers against own, the
// module's read of the file.
salvage::Weighing weighSalvage(const host::Module &module, const salvage::Result &salvaged,
                               const salvage::RecordedRead &own) {
    const salvage::RecordedRead image =
        salvaged ? recordWhole(module, salvaged->image) : salvage::RecordedRead{};
    return salvage::weigh(salvaged, own.yield(), image.yield());
}

DocumentError refused(const Source &source, const salvage::Verdict &verdict) {
    return {verdict.kind == host::Verdict::NotADocument ? Failure::NotADocument : Failure::Damaged,
            verdict.reason, source.name()};
}

}  // namespace

DocumentError refusal(const host::Module &module, const Source &source, DocumentError met) {
    if (met.kind == Failure::Unreadable) return met;
    const salvage::Verdict judged = judge(module, source);
    if (judged.kind == host::Verdict::Document) return met;
    return refused(source, judged);
}

namespace {

// A damaged document converted with salvage: from salvage's image when the weighing finds it
// recovers more than read, the module's own read of bytes, and otherwise from that read when
// it went to the end and found text. ownWritten: the conversion of that read that own holds
// already, if any.
ConversionResult convertSalvaged(const host::Module &module, const Source &source,
                                 const ConversionRequest &request,
                                 std::span<const std::uint8_t> bytes,
                                 const salvage::RecordedRead &read, const std::string &damage,
                                 std::optional<Destination> &own,
                                 const std::optional<render::ConvertResult> &ownWritten) {
    ConversionResult out;
    const render::DocumentInfo info{titleOf(source)};
    const salvage::Result salvaged = salvage::salvage(bytes);
    out.damage = damage;
    if (weighSalvage(module, salvaged, read).recoversMore) {
        if (ownWritten) own.emplace(request, salvaged->image.size());  // the own read is dropped
        host::MemoryFile image(salvaged->image);
        const render::ConvertResult again = render::convert(
            module, image.hostFile(), request.format, *request.codePage, own->output(), info);
        own->raiseFailure();
        if (!again.ok()) {
            throw DocumentError{
                Failure::Damaged,
                damage + "; the salvaged image does not read either: " + again.error().reason,
                source.name()};
        }
        own->keep(out.bytes);
        addReplacedBytesWarning(out, again, request);
        out.salvaged = salvaged->report;
        out.salvagedFrom = SalvagedFrom::Salvage;
        return out;
    }
    out.damage += salvaged.ok() ? "; salvage recovers no more than the module reads"
                                : "; salvage recovers nothing: " + salvaged.error().reason;
    if (read.end != salvage::ReadEnd::Ended || read.characters == 0) {
        throw DocumentError{Failure::Damaged, out.damage, source.name()};
    }
    std::optional<render::ConvertResult> result = ownWritten;
    if (!result) {
        const std::unique_ptr<host::FdFile> file = source.reopen();
        result = render::convert(module, file->hostFile(), request.format, *request.codePage,
                                 own->output(), info);
        own->raiseFailure();
    }
    if (!result->ok()) throw DocumentError{Failure::Damaged, out.damage, source.name()};
    own->keep(out.bytes);
    addReplacedBytesWarning(out, *result, request);
    if (salvaged) out.salvaged = salvaged->report;
    out.salvagedFrom = SalvagedFrom::Module;
    return out;
}

}  // namespace

ConversionResult convertSource(const host::Module &module, const Source &source,
                               const ConversionRequest &request) {
    std::optional<Destination> own(std::in_place, request, static_cast<std::size_t>(source.size()));
    const std::vector<std::uint8_t> bytes = source.whole();
    if (request.salvage && !own->revocable()) {
        // What goes out to a device cannot be taken back: the verdict and salvage's weighing
        // choose the read before a byte is written, so that the document goes out once.
        const salvage::RecordedRead read = recordWhole(module, bytes);
        const salvage::Verdict judged = salvage::judge(bytes, read.read());
        if (judged.kind == host::Verdict::Damaged) {
            return convertSalvaged(module, source, request, bytes, read, judged.reason, own,
                                   std::nullopt);
        }
    }
    ConversionResult out;
    const std::unique_ptr<host::FdFile> file = source.reopen();
    // The verdict compares what the conversion's reads took with the file's structure.
    salvage::Coverage coverage;
    salvage::CoverageRecorder recorder(coverage);
    file->observe(recorder);
    const render::ConvertResult result =
        render::convert(module, file->hostFile(), request.format, *request.codePage, own->output(),
                        {titleOf(source)});
    own->raiseFailure();
    if (!result && result.error().verdict == host::Verdict::Unreadable) {
        throw DocumentError{Failure::Unreadable, result.error().reason, source.name()};
    }
    salvage::Verdict judged = salvage::judge(bytes, {readEnd(result), &coverage});
    if (judged.kind == host::Verdict::Document) {
        own->keep(out.bytes);
        out.warnings = std::move(judged.warnings);
        addReplacedBytesWarning(out, result, request);
        if (source.size() > render::kNoTextWarningBytes && !yieldsText(module, bytes)) {
            out.warnings.push_back(*render::noTextWarning(source.size(), 0));
        }
        return out;
    }
    if (!request.salvage || judged.kind != host::Verdict::Damaged) throw refused(source, judged);
    return convertSalvaged(module, source, request, bytes, recordWhole(module, bytes),
                           judged.reason, own, result);
}

SalvageResult salvageSource(const host::Module &module, const Source &source) {
    const std::vector<std::uint8_t> bytes = source.whole();
    const salvage::RecordedRead own = recordWhole(module, bytes);
    const salvage::Verdict judged = salvage::judge(bytes, own.read());
    salvage::Result salvaged = salvage::salvage(bytes);
    // A sound document that salvage leaves as it is: the same document.
    if (salvaged && !salvaged->report.damaged() && judged.kind == host::Verdict::Document) {
        return {std::move(salvaged->image), salvaged->report};
    }
    // Weighed as qaw salvage weighs it, so that both write an image of the same files.
    const salvage::Weighing weighing = weighSalvage(module, salvaged, own);
    if (!weighing.recoversMore) {
        DocumentError error = refused(source, judged);
        error.reason = weighing.why + (salvaged.ok() ? "; nothing was written" : "");
        throw error;
    }
    return {std::move(salvaged->image), salvaged->report};
}

}  // namespace qaw::python
