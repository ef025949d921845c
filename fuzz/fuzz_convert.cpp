// One back end on whole documents, chosen at build time (QAW_FUZZ_FORMAT): whatever the bytes,
// a conversion ends with a defined result, and every byte it writes can be read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#if defined(__has_feature) && __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif

#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"
#include "qaw/test/host_module.h"
#include "qaw/test/unpleasant_file.h"

namespace {

// Has AddressSanitizer check every byte written, in one call rather than a byte at a time,
// and keeps a checksum of the ends.
class TouchingOutput : public qaw::render::Output {
  public:
    std::uint32_t sum = 0;

  protected:
    void put(std::string_view bytes) override {
        if (bytes.empty()) return;
#if defined(__has_feature) && __has_feature(address_sanitizer)
        if (__asan_region_is_poisoned(const_cast<char *>(bytes.data()), bytes.size()) != nullptr) {
            std::abort();
        }
#endif
        sum = sum * 31 + static_cast<unsigned char>(bytes.front()) +
              static_cast<unsigned char>(bytes.back()) + static_cast<std::uint32_t>(bytes.size());
    }
};

const qaw::render::CodePage &codePage() {
    static const qaw::render::CodePage page;
    return page;
}

qaw::render::ConvertResult convert(std::span<const std::uint8_t> bytes, TouchingOutput &output) {
    auto file = qaw::test::UnpleasantFile::plain(bytes);
    return qaw::render::convert(qaw::test::hostModule(), *file.hostFile(),
                                qaw::render::Format::QAW_FUZZ_FORMAT, codePage(), output);
}

}  // namespace

// Keeps the output's checksum observable.
volatile std::uint32_t observed;

// The module, the code page and any back end loaded on demand are loaded before fuzzing
// starts: that work stays out of every input, and their coverage counts from the first one.
extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
    TouchingOutput output;
    (void)convert({}, output);  // loads what conversions need; an empty input is refused
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    TouchingOutput output;
    const auto result = convert(std::span<const std::uint8_t>(data, size), output);
    // A failure says why, and is no verdict of a sound document; the output never fails.
    if (!result &&
        (result.error().reason.empty() || result.error().verdict == qaw::host::Verdict::Document)) {
        std::abort();
    }
    if (output.failure()) std::abort();
    observed = output.sum;
    return 0;
}
