// The host kit and every back end on whole documents: whatever the bytes, a conversion ends
// with a defined result and touches nothing it was not given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qaw/host/memory_file.h"
#include "qaw/host/module.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"

namespace {

// Discards the bytes, keeping only their count.
class CountingOutput : public qaw::render::Output {
  public:
    void write(std::string_view bytes) override { count += bytes.size(); }
    std::size_t count = 0;
};

const qaw::host::Module &module() {
    static const qaw::host::Module loaded = [] {
        auto result = qaw::host::Module::loadFile(QAW_MODULE_PATH);
        if (!result) std::abort();
        return *std::move(result);
    }();
    return loaded;
}

}  // namespace

// Loading the module before fuzzing starts lets its coverage count too.
extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const qaw::render::CodePage codePage;
    const std::span<const std::uint8_t> bytes(data, size);
    for (qaw::render::Format format : {qaw::render::Format::Text, qaw::render::Format::Events,
                                       qaw::render::Format::Html, qaw::render::Format::Odt}) {
        qaw::host::MemoryFile file(bytes);
        CountingOutput output;
        const auto result =
            qaw::render::convert(module(), file.hostFile(), format, codePage, output);
        if (result.ok() != result.reason.empty()) std::abort();  // a reason exactly for failures
    }
    return 0;
}
