// The page's module's downloads: the document in qaw convert's text and HTML, written by
// qaw's own writers over the module linked in, and what qaw salvage recovers of a damaged one.
#include <cstdint>
#include <span>
#include <string>

#include "qaw/host/document.h"
#include "qaw/host/events.h"
#include "qaw/host/memory_file.h"
#include "qaw/host/module.h"
#include "qaw/render/convert.h"
#include "qaw/salvage/covering_file.h"
#include "qaw/salvage/salvage.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"
#include "viewer_download.h"
#include "viewer_status.h"

namespace {

namespace render = qaw::render;

using qaw::web::Downloads;

class CharacterCounter : public qaw::host::EventSink {
  public:
    void characters(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
    std::uint64_t count = 0;
};

// The module's read of bytes to their end, as salvage's weighing takes it.
struct WholeRead {
    qaw::salvage::Coverage coverage;
    qaw::salvage::ReadEnd end = qaw::salvage::ReadEnd::Refused;
    std::uint64_t characters = 0;
    qaw::salvage::Yield yield() const { return {{end, &coverage}, characters}; }
};

void readWhole(const qaw::host::Module &module, std::span<const std::uint8_t> bytes,
               WholeRead &out) {
    qaw::host::MemoryFile file(bytes);
    qaw::salvage::CoverageRecorder recorder(out.coverage);
    file.observe(recorder);
    CharacterCounter counter;
    if (auto document = qaw::host::Document::open(module, file.hostFile(), counter)) {
        out.end = qaw::salvage::ReadEnd::Ended;
        for (qaw::host::ReadResult result = document->read();
             result != qaw::host::ReadResult::Ended; result = document->read()) {
            if (result == qaw::host::ReadResult::Failed) {
                out.end = qaw::salvage::ReadEnd::Failed;
                break;
            }
        }
    }
    out.characters = counter.count;
}

// What qaw salvage writes: the rebuilt image of a document, weighed as qaw salvage weighs it.
bool salvaged(std::span<const std::uint8_t> bytes, render::Format format, bool image,
              Downloads &downloads) {
    const qaw::salvage::Result result = qaw::salvage::salvage(bytes);
    WholeRead own;
    readWhole(qaw::web::linkedModule(), bytes, own);
    WholeRead read;
    if (result.ok()) readWhole(qaw::web::linkedModule(), result.image, read);
    // A sound document that salvage leaves as it is is the same document, which qaw salvage
    // writes too; otherwise the weighing decides.
    const bool same =
        result.ok() && !result.report.damaged() &&
        qaw::salvage::judge(bytes, {own.end, &own.coverage}).kind == qaw::host::Verdict::Document;
    if (!same) {
        const qaw::salvage::Weighing weighing =
            qaw::salvage::weigh(result, own.yield(), read.yield());
        if (!weighing.recoversMore) {
            downloads.why = weighing.why;
            return false;
        }
    }
    if (!qaw::web::write(result.image, format, downloads)) {
        downloads.why = "the salvaged image does not read";
        return false;
    }
    if (image) downloads.bytes.assign(result.image.begin(), result.image.end());
    return true;
}

}  // namespace

namespace qaw::web {

bool makeDownload(std::span<const std::uint8_t> bytes, std::int32_t which, Downloads &downloads) {
    switch (which) {
        case kDownloadText:
            return write(bytes, render::Format::Text, downloads);
        case kDownloadHtml:
            return write(bytes, render::Format::Html, downloads);
        case kDownloadSalvaged:
            return salvaged(bytes, render::Format::Text, true, downloads);
        case kDownloadSalvagedText:
            return salvaged(bytes, render::Format::Text, false, downloads);
        default:
            downloads.why = "no such download";
            return false;
    }
}

}  // namespace qaw::web
