// One back end on whole documents, chosen at build time (QAW_FUZZ_FORMAT): whatever the bytes,
// a conversion ends with a defined result, and every byte it writes can be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qaw/host/module.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"
#include "qaw/test/unpleasant_file.h"

namespace {

// Reads every byte written, so that a sanitizer sees a bad one, and keeps only a checksum.
class TouchingOutput : public qaw::render::Output {
  public:
    void write(std::string_view bytes) override {
        for (char c : bytes) sum = sum * 31 + static_cast<unsigned char>(c);
    }
    std::uint32_t sum = 0;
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

// Keeps the output's checksum observable.
volatile std::uint32_t observed;

// Loading the module and the code page before fuzzing starts keeps that work out of every
// input and lets the module's coverage count from the first one.
extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const qaw::render::CodePage codePage;
    auto file = qaw::test::UnpleasantFile::plain(std::span<const std::uint8_t>(data, size));
    TouchingOutput output;
    const auto result = qaw::render::convert(
        module(), *file.hostFile(), qaw::render::Format::QAW_FUZZ_FORMAT, codePage, output);
    if (result.ok() != result.reason.empty()) std::abort();  // a reason exactly for failures
    observed = output.sum;
    return 0;
}
