// The downloads' calls of the page, the same in both modules: the name, the conversion and
// its bytes.
#include "viewer_download.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "qaw/host/memory_file.h"
#include "qaw/render/output.h"

namespace qaw::web {
namespace {

Downloads downloads;

}  // namespace

const host::Module &linkedModule() {
    static const auto module = host::Module::load();
    return *module;
}

bool write(std::span<const std::uint8_t> bytes, render::Format format, Downloads &out) {
    static const render::CodePage codePage;
    host::MemoryFile file(bytes);
    render::StringOutput output;
    const render::ConvertResult result =
        render::convert(linkedModule(), file.hostFile(), format, codePage, output,
                        {render::titleFromPath(out.name), {}});
    if (!result.ok()) {
        out.why = result.error().reason;
        return false;
    }
    out.bytes = std::move(output.text);
    return true;
}

}  // namespace qaw::web

extern "C" {

// Room for the file's name (UTF-8, size bytes), which the page copies in.
EMSCRIPTEN_KEEPALIVE char *qaw_view_name(std::uint32_t size) {
    qaw::web::downloads.name.assign(size, '\0');
    return qaw::web::downloads.name.data();
}

// Writes a Download of the document of size bytes at data: 1 when written (its bytes at
// qaw_view_download(), qaw_view_download_size() of them), 0 when not (the reason there).
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_convert(const std::uint8_t *data, std::uint32_t size,
                                                   std::int32_t which) {
    qaw::web::Downloads &downloads = qaw::web::downloads;
    downloads.bytes.clear();
    downloads.why.clear();
    const bool done = qaw::web::makeDownload({data, size}, which, downloads);
    if (!done) downloads.bytes = downloads.why;
    return done ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char *qaw_view_download() {
    return qaw::web::downloads.bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t qaw_view_download_size() {
    return static_cast<std::uint32_t>(qaw::web::downloads.bytes.size());
}

}  // extern "C"
