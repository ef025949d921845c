// Deflate (RFC 1951, raw: no zlib or gzip wrapper) of a whole buffer at once.
//
// Our own rather than zlib's: the viewer builds the ODT package writer to WebAssembly,
// where zlib cannot be built, and its packages must equal qaw's byte for byte. The output
// depends on the input bytes alone (no pointer values, word widths or seeds), so every
// build makes the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace qaw::render {

// Matches are found through a hash chain whose walk is bounded, so no input makes the work
// per byte grow; each block is written with a code of its own, the fixed code or stored,
// whichever is shortest.
std::string deflate(std::string_view bytes);

}  // namespace qaw::render
