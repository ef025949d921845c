/*
 * Reads a document through a module and hands salvage::judge the way the read ended and the bytes
 * it covered. readEndOf derives the same kind of read end from a conversion, for a caller that
 * judges that read itself.
 */
#include "examine.h"

namespace qaw::tool {

std::optional<salvage::ReadEnd> readEndOf(const render::ConvertResult &result) {
    if (result) return salvage::ReadEnd::Ended;
    switch (result.error().verdict) {
        case Verdict::NotADocument:
            return salvage::ReadEnd::Refused;
        case Verdict::Damaged:
            return salvage::ReadEnd::Failed;
        case Verdict::Document:
        case Verdict::Unreadable:
            // Without a read end, convertInput reports the error and does not judge the bytes.
            break;
    }
    return std::nullopt;
}

Examination examine(const host::Module &module, std::span<const std::uint8_t> bytes,
                    host::Reach reach) {
    Examination found;
    salvage::CoverageRecorder recorder(found.read.coverage);
    const host::WholeRead read = host::readWhole(module, bytes, &recorder, reach);
    if (read.refusal) {
        // NotADocument is the one refusal the judge gets to weigh; another returns here as
        // unreadable.
        if (read.refusal->code != host::ErrorCode::NotADocument) {
            found.judged = unreadable(read.refusal->message);
            return found;
        }
        found.read.end = salvage::ReadEnd::Refused;
    } else {
        found.formatName = read.formatName;
        found.read.end = read.end == host::ReadResult::Failed ? salvage::ReadEnd::Failed
                                                              : salvage::ReadEnd::Ended;
    }
    found.read.characters = read.characters;
    const bool ended = found.read.end == salvage::ReadEnd::Ended;
    // A FirstText read can end without having seen the whole document, so it does not count.
    found.readToTheEnd = ended && reach == host::Reach::Whole;
    // A read stopped early took less than the structure says on purpose: no comparison.
    const bool whole = reach == host::Reach::Whole || !ended;
    // Null coverage leaves out the comparison. A refused or failed read passes its coverage even
    // under FirstText.
    salvage::Verdict verdict =
        salvage::judge(bytes, {found.read.end, whole ? &found.read.coverage : nullptr});
    found.judged = {verdict.kind, std::move(verdict.reason), verdict.record, verdict.offset};
    found.warnings = std::move(verdict.warnings);
    return found;
}

}  // namespace qaw::tool
