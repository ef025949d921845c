#include "judge.h"

#include <optional>

#include "qaw/host/document.h"
#include "qaw/host/memory_file.h"
#include "qaw/salvage/covering_file.h"

namespace qaw::python {

salvage::Verdict judge(const host::Module &module, const Source &source) {
    const std::vector<std::uint8_t> bytes = source.whole();
    host::MemoryFile file(bytes);
    salvage::Coverage coverage;
    salvage::CoverageRecorder recorder(coverage);
    file.observe(recorder);
    salvage::ModuleRead read{salvage::ReadEnd::Refused, &coverage};
    if (auto document = host::Document::open(module, file.hostFile())) {
        read.end = salvage::ReadEnd::Ended;
        for (host::ReadResult result = document->read(); result != host::ReadResult::Ended;
             result = document->read()) {
            if (result == host::ReadResult::Failed) {
                read.end = salvage::ReadEnd::Failed;
                break;
            }
        }
    }
    return salvage::judge(bytes, read);
}

}  // namespace qaw::python
