#include "judge.h"

#include "qaw/host/document.h"
#include "qaw/host/events.h"
#include "qaw/host/memory_file.h"
#include "qaw/salvage/covering_file.h"

namespace qaw::python {
namespace {

class CharacterCounter : public host::EventSink {
  public:
    void characters(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
    std::uint64_t count = 0;
};

}  // namespace

WholeRead readWhole(const host::Module &module, std::span<const std::uint8_t> bytes) {
    WholeRead out;
    host::MemoryFile file(bytes);
    salvage::CoverageRecorder recorder(out.coverage);
    file.observe(recorder);
    CharacterCounter counter;
    if (auto document = host::Document::open(module, file.hostFile(), counter)) {
        out.end = salvage::ReadEnd::Ended;
        for (host::ReadResult result = document->read(); result != host::ReadResult::Ended;
             result = document->read()) {
            if (result == host::ReadResult::Failed) {
                out.end = salvage::ReadEnd::Failed;
                break;
            }
        }
    }
    out.characters = counter.count;
    return out;
}

salvage::Verdict judge(const host::Module &module, const Source &source) {
    const std::vector<std::uint8_t> bytes = source.whole();
    const WholeRead read = readWhole(module, bytes);
    return salvage::judge(bytes, read.read());
}

}  // namespace qaw::python
