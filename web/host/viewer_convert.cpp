// The page's module's downloads: the document in qaw convert's text and HTML, written by
// qaw's own writers over the module linked in, and what qaw salvage recovers of a damaged one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qaw/host/module.h"
#include "qaw/host/whole_read.h"
#include "qaw/render/convert.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/salvage.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"
#include "viewer_download.h"
#include "viewer_status.h"

namespace {

namespace render = qaw::render;

using qaw::web::Downloads;

// The module's read of bytes to their end, as salvage's weighing takes it.
qaw::salvage::RecordedRead recordWhole(std::span<const std::uint8_t> bytes) {
    namespace salvage = qaw::salvage;
    salvage::RecordedRead out;
    salvage::CoverageRecorder recorder(out.coverage);
    const qaw::host::WholeRead read =
        qaw::host::readWhole(qaw::web::linkedModule(), bytes, &recorder);
    if (!read.refusal) {
        out.end = read.end == qaw::host::ReadResult::Failed ? salvage::ReadEnd::Failed
                                                            : salvage::ReadEnd::Ended;
    }
    out.characters = read.characters;
    return out;
}

// What qaw salvage writes: the rebuilt image of a document, weighed as qaw salvage weighs it.
bool salvaged(std::span<const std::uint8_t> bytes, render::Format format, bool image,
              Downloads &downloads) {
    const qaw::salvage::Result result = qaw::salvage::salvage(bytes);
    const qaw::salvage::RecordedRead own = recordWhole(bytes);
    const qaw::salvage::RecordedRead read =
        result ? recordWhole(result->image) : qaw::salvage::RecordedRead{};
    // A sound document that salvage leaves as it is is the same document, which qaw salvage
    // writes too; otherwise the weighing decides.
    const bool same = result && !result->report.damaged() &&
                      qaw::salvage::judge(bytes, own.read()).kind == qaw::host::Verdict::Document;
    if (!same) {
        const qaw::salvage::Weighing weighing =
            qaw::salvage::weigh(result, own.yield(), read.yield());
        if (!weighing.recoversMore) {
            downloads.why = weighing.why;
            return false;
        }
    }
    // Either way salvage made an image: the weighing finds nothing in a refusal.
    const std::vector<std::uint8_t> &rebuilt = result->image;
    if (!qaw::web::write(rebuilt, format, downloads)) {
        downloads.why = "the salvaged image does not read";
        return false;
    }
    if (image) downloads.bytes.assign(rebuilt.begin(), rebuilt.end());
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
