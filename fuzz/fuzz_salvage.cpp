// Salvage on any bytes, and the module on what it builds, in the same run: an image is a
// document the module opens and reads to its end, and salvaging an image changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qaw/host/memory_file.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"
#include "qaw/salvage/salvage.h"
#include "qaw/test/host_module.h"

namespace {

// Discards the bytes, keeping only their count.
class CountingOutput : public qaw::render::Output {
  public:
    std::size_t count = 0;

  protected:
    void put(std::string_view bytes) override { count += bytes.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
    qaw::test::hostModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const qaw::render::CodePage codePage;
    const qaw::salvage::Result result = qaw::salvage::salvage(std::span(data, size));
    if (!result.ok()) {
        if (result.error().reason.empty()) std::abort();
        return 0;
    }
    const qaw::salvage::Report &report = result->report;
    if (qaw::salvage::describe(report).empty()) std::abort();
    if (report.recordsRecovered > report.recordsKnown ||
        report.textBytesRecovered > report.textBytesKnown || report.textBytesRecovered > size) {
        std::abort();
    }

    qaw::host::MemoryFile file(result->image);
    CountingOutput output;
    const auto read = qaw::render::convert(qaw::test::hostModule(), file.hostFile(),
                                           qaw::render::Format::Events, codePage, output);
    if (!read.ok()) std::abort();

    const qaw::salvage::Result again = qaw::salvage::salvage(result->image);
    if (!again.ok() || again->report.damaged() || again->image != result->image) std::abort();
    return 0;
}
