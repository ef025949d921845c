// Downloads: the document in qaw convert's text and HTML, written by qaw's own writers over
// the module linked in, and what qaw salvage recovers of a damaged one.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <string>

#include "qaw/host/memory_file.h"
#include "qaw/host/module.h"
#include "qaw/render/convert.h"
#include "qaw/salvage/salvage.h"
#include "viewer_status.h"

namespace {

namespace render = qaw::render;

struct Downloads {
    std::string name;   // the file's name, which the title is made of as qaw makes it
    std::string bytes;  // the last download written
    std::string why;    // and why it could not be, when it could not
};

Downloads downloads;

// The document in bytes as format; false with why set when it cannot be written.
bool write(std::span<const std::uint8_t> bytes, render::Format format) {
    static const auto module = qaw::host::Module::load();
    static const render::CodePage codePage;
    qaw::host::MemoryFile file(bytes);
    render::StringOutput output;
    const render::ConvertResult result =
        render::convert(*module, file.hostFile(), format, codePage, output,
                        {render::titleFromPath(downloads.name), {}});
    if (!result.ok()) {
        downloads.why = result.reason;
        return false;
    }
    downloads.bytes = std::move(output.text);
    return true;
}

// What qaw salvage writes: the rebuilt image of a document it recovers more of than the
// module reads, when that image reads.
bool salvaged(std::span<const std::uint8_t> bytes, render::Format format, bool image) {
    const qaw::salvage::Result result = qaw::salvage::salvage(bytes);
    if (!result.ok()) {
        downloads.why = "salvage recovers nothing: " + result.refusal;
        return false;
    }
    if (!result.report.damaged()) {
        downloads.why = "salvage recovers no more than the module reads";
        return false;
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
