// The page's ODT part, a module of its own that the page loads the first time a document is
// asked for as ODT: qaw convert's ODT, written by qaw's own ODT writer over the module linked
// in. The page copies the document's bytes in (qaw_view_reserve), then asks as it asks the
// page's module (qaw_view_convert, viewer_download.cpp).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "viewer_download.h"
#include "viewer_status.h"

namespace qaw::web {
namespace {

std::unique_ptr<std::uint8_t[]> documentBytes;

}  // namespace

bool makeDownload(std::span<const std::uint8_t> bytes, std::int32_t which, Downloads &downloads) {
    if (which == kDownloadOdt) return write(bytes, render::Format::Odt, downloads);
    downloads.why = "the ODT part writes ODT alone";
    return false;
}

}  // namespace qaw::web

extern "C" {

// Room for a document of size bytes (null when there is no memory for it).
EMSCRIPTEN_KEEPALIVE std::uint8_t *qaw_view_reserve(std::uint32_t size) {
    qaw::web::documentBytes.reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
    return qaw::web::documentBytes.get();
}

}  // extern "C"
