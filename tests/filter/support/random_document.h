// Seeded random documents from the writer: every code of the text language, paragraphs
// inside and across records, several windows.
#pragma once

#include <cstdint>

#include <qaw/writer/document.h>

namespace qaw::test {

// With own flags, about a third of the records start with attributes of their own (ignored
// flag bits included) rather than those the texts before them leave on.
enum class RecordFlags { Running, Own };

writer::Document randomDocument(std::uint32_t seed, int records,
                                RecordFlags flags = RecordFlags::Running);

}  // namespace qaw::test
