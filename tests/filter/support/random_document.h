// Seeded random documents from the writer: every code of the text language, paragraphs
// inside and across records, several windows.
#pragma once

#include <cstdint>

#include <qaw/writer/document.h>

namespace qaw::test {

writer::Document randomDocument(std::uint32_t seed, int records);

}  // namespace qaw::test
