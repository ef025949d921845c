// A zip archive written whole from entries in memory: local headers that know their sizes
// (no data descriptors), the central directory and its end record, every entry dated
// 1980-01-01 00:00, so the same entries always make the same bytes.
//
// Our own rather than libzip's: the viewer builds the ODT package writer to WebAssembly,
// where libzip and zlib cannot be built, and its packages must equal qaw's byte for byte.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "qaw/host/result.h"

namespace qaw::render {

struct ZipEntry {
    std::string_view name;  // UTF-8
    std::string_view bytes;
    // Deflated unless that would not make it smaller; stored either way when false.
    bool compress = true;
};

struct ZipRefusal {
    std::string reason;  // names the entry and why it does not fit
};

// The archive of the entries in their order, or why it cannot be written: without ZIP64,
// which we do not write, no size or offset may reach 4 GiB and no name 64 KiB.
host::Result<std::string, ZipRefusal> zipArchive(std::span<const ZipEntry> entries);

}  // namespace qaw::render
