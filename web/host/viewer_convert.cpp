// Downloads: the document in qaw convert's text and HTML, written by qaw's own writers over
// the module linked in, and what qaw salvage recovers of a damaged one.
#include <emscripten/emscripten.h>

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
#include "viewer_status.h"

namespace {

namespace render = qaw::render;

struct Downloads {
    std::string name;   // the file's name, which the title is made of as qaw makes it
    std::string bytes;  // the last download written
    std::string why;    // and why it could not be, when it could not
};

Downloads downloads;

const qaw::host::Module &theModule() {
    static const auto module = qaw::host::Module::load();
    return *module;
}

// The document in bytes as format; false with why set when it cannot be written.
bool write(std::span<const std::uint8_t> bytes, render::Format format) {
    static const render::CodePage codePage;
    qaw::host::MemoryFile file(bytes);
    render::StringOutput output;
    const render::ConvertResult result =
        render::convert(theModule(), file.hostFile(), format, codePage, output,
                        {render::titleFromPath(downloads.name), {}});
    if (!result.ok()) {
        downloads.why = result.reason;
        return false;
    }
    downloads.bytes = std::move(output.text);
    return true;
}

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
bool salvaged(std::span<const std::uint8_t> bytes, render::Format format, bool image) {
    const qaw::salvage::Result result = qaw::salvage::salvage(bytes);
    WholeRead own;
    readWhole(theModule(), bytes, own);
    WholeRead read;
    if (result.ok()) readWhole(theModule(), result.image, read);
    // A sound document that salvage leaves as it is is the same document, which qaw salvage
    // writes too; otherwise the weighing decides.
    const bool same =
        result.ok() && !result.report.damaged() &&
        qaw::salvage::judge(bytes, {own.end, &own.coverage}).kind == qaw::salvage::Kind::Document;
    if (!same) {
        const qaw::salvage::Weighing weighing =
            qaw::salvage::weigh(result, own.yield(), read.yield());
        if (!weighing.recoversMore) {
            downloads.why = weighing.why;
            return false;
        }
    }
    if (!write(result.image, format)) {
        downloads.why = "the salvaged image does not read";
        return false;
    }
    if (image) downloads.bytes.assign(result.image.begin(), result.image.end());
    return true;
}

}  // namespace

extern "C" {

// Room for the file's name (UTF-8, size bytes), which the page copies in.
EMSCRIPTEN_KEEPALIVE char *qaw_view_name(std::uint32_t size) {
    downloads.name.assign(size, '\0');
    return downloads.name.data();
}

// Writes a Download of the document of size bytes at data: 1 when written (its bytes at
// qaw_view_download(), qaw_view_download_size() of them), 0 when not (the reason there).
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_convert(const std::uint8_t *data, std::uint32_t size,
                                                   std::int32_t which) {
    downloads.bytes.clear();
    downloads.why.clear();
    const std::span<const std::uint8_t> bytes(data, size);
    bool done = false;
    switch (which) {
        case qaw::web::kDownloadText:
            done = write(bytes, render::Format::Text);
            break;
        case qaw::web::kDownloadHtml:
            done = write(bytes, render::Format::Html);
            break;
        case qaw::web::kDownloadSalvaged:
            done = salvaged(bytes, render::Format::Text, true);
            break;
        case qaw::web::kDownloadSalvagedText:
            done = salvaged(bytes, render::Format::Text, false);
            break;
        default:
            downloads.why = "no such download";
    }
    if (!done) downloads.bytes = downloads.why;
    return done ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char *qaw_view_download() {
    return downloads.bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t qaw_view_download_size() {
    return static_cast<std::uint32_t>(downloads.bytes.size());
}

}  // extern "C"
