// Documents made by the project's writer for the host tests, and the loaded module.
#pragma once

#include <cstdint>
#include <vector>

#include "qaw/host/module.h"
#include "qaw/writer/document.h"

namespace qaw::host::test {

// The module of this build, loaded once per test program.
const Module &testModule();

// Two records, four paragraphs: bold inside a run, a tab, a centred paragraph, then spacing
// and font changes.
writer::Document smallDocument();

// Many records and paragraphs with every kind of formatting, records of varied indents and
// more records than one 50-entry index window holds.
writer::Document longDocument(int records);

std::vector<std::uint8_t> bytesOf(const writer::Document &document);

}  // namespace qaw::host::test
