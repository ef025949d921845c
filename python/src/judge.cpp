#include "judge.h"

#include "qaw/host/whole_read.h"

namespace qaw::python {

salvage::RecordedRead recordWhole(const host::Module &module, std::span<const std::uint8_t> bytes) {
    salvage::RecordedRead out;
    salvage::CoverageRecorder recorder(out.coverage);
    const host::WholeRead read = host::readWhole(module, bytes, &recorder);
    if (!read.refusal) {
        out.end = read.end == host::ReadResult::Failed ? salvage::ReadEnd::Failed
                                                       : salvage::ReadEnd::Ended;
    }
    out.characters = read.characters;
    return out;
}

salvage::Verdict judge(const host::Module &module, const Source &source) {
    const std::vector<std::uint8_t> bytes = source.whole();
    const salvage::RecordedRead read = recordWhole(module, bytes);
    return salvage::judge(bytes, read.read());
}

}  // namespace qaw::python
