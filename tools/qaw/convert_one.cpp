// One input of qaw convert: read, judged and written, or refused with the reason.
#include "convert_one.h"

#include "console.h"
#include "examine.h"
#include "interrupt.h"
#include "qaw/host/fd_file.h"
#include "qaw/host/memory_file.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/verdict.h"
#include "salvaging.h"

namespace qaw::tool {
namespace {

Converted failure(Verdict verdict, std::string reason) {
    Converted done;
    done.result.verdict = verdict;
    done.result.reason = std::move(reason);
    return done;
}
Converted failure(const Failure &why) {
    return failure(why.verdict, why.reason);
}

// Passes the bytes on until the batch is abandoned, then fails at its next write: an HTML
// or ODT output is written after the document was read, so the reads alone would not stop
// it. Keeps the inner output's failure as its own.
class AbandonableOutput final : public render::Output {
  public:
    explicit AbandonableOutput(render::Output &inner) : inner_(inner) {}

  protected:
    void put(std::string_view bytes) override {
        if (abandoned()) return;
        inner_.write(bytes);
        if (inner_.failure()) fail(*inner_.failure());
    }
    void handOn() override {
        if (abandoned()) return;
        inner_.flush();
        if (inner_.failure()) fail(*inner_.failure());
    }

  private:
    bool abandoned() {
        if (abandonRequested()) fail("abandoned at the second interruption");
        return abandonRequested();
    }
    render::Output &inner_;
};

// The conversion of file into output (which may still be the document's failure), or, with
// the verdict the input has so far, why the output cannot be written.
Result<render::ConvertResult> convertInto(const Conversion &conversion, HostFile &file,
                                          const Job &job, OutputFile &output, Verdict verdict) {
    AbandonableOutput guarded(output.output());
    render::ConvertResult converted =
        render::convert(conversion.module, file, conversion.format, conversion.codePage, guarded,
                        {render::titleFromPath(job.input), conversion.faces});
    if (const std::optional<std::string> &failed = guarded.failure()) {
        return Failure{verdict, "cannot write " + job.output + ": " + *failed, std::nullopt,
                       std::nullopt};
    }
    return converted;
}

// The image salvage made of a damaged input, converted; damage says why the input was refused.
Converted convertImage(const Conversion &conversion, const Job &job, const InputFile &input,
                       const salvage::Salvaged &salvaged, const std::string &damage) {
    Converted done;
    done.result.inputBytes = input.size;
    done.result.verdict = Verdict::Damaged;
    done.result.reason = damage;
    const Result<std::unique_ptr<OutputFile>> output =
        OutputFile::create(job.output, conversion.sync);
    if (!output) return failure(Verdict::Damaged, damage + "; " + output.error().reason);
    host::MemoryFile file(salvaged.image);
    const Result<render::ConvertResult> attempt =
        convertInto(conversion, file.hostFile(), job, **output, Verdict::Damaged);
    if (!attempt) return failure(attempt.error());
    const render::ConvertResult &result = *attempt;
    if (!result) {
        return failure(Verdict::Damaged, damage + "; the salvaged image does not read either: " +
                                             result.error().reason);
    }
    if (auto warning = replacedBytesWarning(result->replacedBytes, conversion.codePage.name())) {
        done.result.warnings.push_back(std::move(*warning));
    }
    if (conversion.strict && !done.result.warnings.empty()) {
        done.result.reason = "--strict: " + done.result.warnings.front();
        return done;
    }
    const Result<OutputStamp> committed = (*output)->commit();
    if (!committed) return failure(Verdict::Damaged, damage + "; " + committed.error().reason);
    done.stamp = *committed;
    done.result.salvage = salvaged.report;
    done.result.salvagedFrom = SalvagedFrom::Salvage;
    done.result.outcome = Outcome::Salvaged;
    return done;
}

// The module's own read of a damaged input, to its end: what --salvage writes when salvage
// recovers no more.
struct OwnRead {
    std::unique_ptr<OutputFile> &output;  // empty when the read did not reach the end
    std::size_t replacedBytes;
    bool written = true;  // false: output has nothing yet, the read goes in once chosen
};

// A damaged input: refused whole, or with --salvage converted from what salvage recovers when
// that is more than the module's own read, and otherwise from the module's own read.
Converted refused(const Conversion &conversion, const Job &job, const InputFile &input,
                  std::span<const std::uint8_t> bytes, const std::string &damage, OwnRead own) {
    try {
        const Examination read = examine(conversion.module, bytes, host::Reach::Whole);
        const SalvageChoice choice = weighSalvage(conversion.module, bytes, read);
        if (!conversion.salvage) {
            Converted done = failure(Verdict::Damaged, damage);
            done.result.salvageable = choice.weighing.recoversMore;
            return done;
        }
        if (choice.weighing.recoversMore) {
            own.output.reset();  // salvage writes an output of its own
            return convertImage(conversion, job, input, *choice.salvaged, damage);
        }
        const std::string no =
            choice.salvaged.ok() ? "; salvage recovers no more than the module reads"
                                 : "; salvage recovers nothing: " + choice.salvaged.error().reason;
        if (!own.output || read.read.characters == 0) return failure(Verdict::Damaged, damage + no);
        if (!own.written) {
            host::FdFile again(input.fd.get());
            const Result<render::ConvertResult> attempt =
                convertInto(conversion, again.hostFile(), job, *own.output, Verdict::Damaged);
            if (!attempt) return failure(attempt.error());
            own.replacedBytes = *attempt ? (*attempt)->replacedBytes : 0;
        }
        Converted done;
        done.result.inputBytes = input.size;
        done.result.verdict = Verdict::Damaged;
        done.result.reason = damage + no;
        if (auto warning = replacedBytesWarning(own.replacedBytes, conversion.codePage.name())) {
            done.result.warnings.push_back(std::move(*warning));
        }
        if (conversion.strict && !done.result.warnings.empty()) {
            done.result.reason = "--strict: " + done.result.warnings.front();
            return done;
        }
        const Result<OutputStamp> committed = own.output->commit();
        if (!committed) return failure(Verdict::Damaged, damage + "; " + committed.error().reason);
        done.stamp = *committed;
        if (choice.salvaged.ok()) done.result.salvage = choice.salvaged->report;
        done.result.salvagedFrom = SalvagedFrom::Module;
        done.result.outcome = Outcome::Salvaged;
        return done;
    } catch (const std::exception &error) {  // no memory
        return failure(Verdict::Damaged, damage + "; " + error.what());
    }
}

Converted convertInput(const Conversion &conversion, const Job &job, const InputFile &input,
                       Progress::Slot &slot) {
    slot.size = input.size;
    slot.position = 0;
    if (const Result<void> begins = checkBeginning(input.fd.get()); !begins) {
        return failure(begins.error());
    }
    const Result<std::vector<std::uint8_t>> bytes = wholeFile(input.fd.get());
    if (!bytes) return failure(bytes.error());
    Converted done;
    done.result.inputBytes = input.size;
    std::string damage;  // why the judge finds the document damaged
    std::unique_ptr<OutputFile> output;
    std::size_t replacedBytes = 0;
    bool readToTheEnd = false;
    try {
        Result<std::unique_ptr<OutputFile>> created =
            OutputFile::create(job.output, conversion.sync);
        if (!created) {
            done.result.reason = created.error().reason;
            return done;
        }
        output = std::move(*created);
        if (conversion.salvage && !output->staged()) {
            // What goes out cannot be taken back: the judge chooses between the module's read
            // and salvage's before a byte is written, so the document goes out once.
            const Examination judged = examine(conversion.module, *bytes, host::Reach::Whole);
            if (judged.judged.verdict == Verdict::Damaged) {
                if (!judged.readToTheEnd) output.reset();
                return refused(conversion, job, input, *bytes, judged.judged.reason,
                               {output, 0, false});
            }
        }
        host::FdFile file(input.fd.get());
        ReadWatch watch(&conversion.progress, &slot);
        salvage::Coverage coverage;
        salvage::CoverageRecorder recorder(coverage);
        file.observe(watch);
        file.observe(recorder);
        const Result<render::ConvertResult> attempt =
            convertInto(conversion, file.hostFile(), job, *output, Verdict::Document);
        if (!attempt) return failure(attempt.error());
        const render::ConvertResult &result = *attempt;
        // Abandoned even when it read to the end: the second signal keeps nothing unfinished.
        if (abandonRequested()) {
            return failure(Verdict::Document, "abandoned at the second interruption");
        }
        const std::optional<salvage::ReadEnd> end = readEndOf(result);
        if (!end) return failure(Verdict::Document, result.error().reason);
        salvage::Verdict verdict = salvage::judge(*bytes, {*end, &coverage});
        done.result.verdict = verdict.kind;
        replacedBytes = result ? result->replacedBytes : 0;
        readToTheEnd = *end == salvage::ReadEnd::Ended;
        if (verdict.kind == Verdict::NotADocument) {
            return failure(Verdict::NotADocument, verdict.reason);
        }
        if (verdict.kind == Verdict::Damaged) {
            damage = verdict.reason;
        } else {
            done.result.warnings = std::move(verdict.warnings);
            if (auto warning = replacedBytesWarning(replacedBytes, conversion.codePage.name())) {
                done.result.warnings.push_back(std::move(*warning));
            }
            if (input.size > kNoTextWarningBytes) {
                const Examination found =
                    examine(conversion.module, *bytes, host::Reach::FirstText);
                if (auto warning = noTextWarning(input.size, found.read.characters)) {
                    done.result.warnings.push_back(std::move(*warning));
                }
            }
            if (conversion.strict && !done.result.warnings.empty()) {
                done.result.reason = "--strict: " + done.result.warnings.front();
                return done;
            }
            const Result<OutputStamp> committed = output->commit();
            if (!committed) {
                done.result.reason = committed.error().reason;
                return done;
            }
            done.stamp = *committed;
        }
    } catch (const std::exception &error) {  // no memory
        done.result.reason = error.what();
        return done;
    }
    if (!damage.empty()) {
        if (!readToTheEnd) output.reset();
        return refused(conversion, job, input, *bytes, damage, {output, replacedBytes});
    }
    done.result.outcome = Outcome::Converted;
    return done;
}

}  // namespace

Converted convertOne(const Conversion &conversion, const Job &job, Progress::Slot &slot) {
    std::optional<Result<InputFile>> opened;
    const Result<InputFile> *given = conversion.standardInput;
    if (job.input != "-" || given == nullptr) given = &opened.emplace(InputFile::open(job.input));
    if (!*given) {
        const Failure &why = given->error();
        if (why.reason == kIsADirectory) {
            return failure(why.verdict, why.reason + " (-r converts the documents under it)");
        }
        return failure(why);
    }
    Converted done = convertInput(conversion, job, **given, slot);
    // A refused input's size too, as for a converted or skipped one: the bytes it holds.
    done.result.inputBytes = (*given)->size;
    return done;
}

}  // namespace qaw::tool
