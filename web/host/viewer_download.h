// What the page's modules share of their downloads: the file's name, which titles them as
// qaw titles its outputs, the bytes last written, and the writing of a document as qaw
// convert writes it. Each module answers for its own downloads (makeDownload).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "qaw/host/module.h"
#include "qaw/render/convert.h"

namespace qaw::web {

struct Downloads {
    std::string name;   // the file's name, which the title is made of as qaw makes it
    std::string bytes;  // the last download written
    std::string why;    // and why it could not be, when it could not
};

// The module linked into this one, as the host kit loads it elsewhere.
const host::Module &linkedModule();

// The document of bytes in format, as qaw convert writes it: into downloads.bytes, or false
// with downloads.why set.
bool write(std::span<const std::uint8_t> bytes, render::Format format, Downloads &downloads);

// Writes the Download which of the document of bytes; false with downloads.why set when it
// cannot be written.
bool makeDownload(std::span<const std::uint8_t> bytes, std::int32_t which, Downloads &downloads);

}  // namespace qaw::web
