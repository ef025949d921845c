// The fixture the salvage suites damage, and the text the module reads from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qaw/render/convert.h"
#include "qaw/writer/document.h"

namespace qaw::salvage::test {

using Bytes = std::vector<std::uint8_t>;

// Three windows' worth of records (130) with every kind of code, some of them with
// parameters, empty records inside a window and at a window's start.
writer::Document severalWindows();

// The same document's first `records` records.
writer::Document firstRecords(const writer::Document &document, std::size_t records);

// Where record n's text begins in the built document, and where the texts end.
std::size_t textStart(const writer::Document &document, std::size_t record);

// What the module reads from bytes, converted as `qaw convert --to text` (or another format)
// does; nullopt when the module refuses the document or a read fails.
std::optional<std::string> moduleText(const Bytes &bytes,
                                      render::Format format = render::Format::Text);

}  // namespace qaw::salvage::test
