// Whole documents: a conversion into memory or into a file, and salvage, each throwing
// DocumentError for what the document is not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qaw/host/module.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/salvage/salvage.h"
#include "source.h"

namespace qaw::python {

struct ConversionRequest {
    render::Format format = render::Format::Text;
    const render::CodePage *codePage = nullptr;
    std::optional<std::string> target;  // a file to write; else the result holds the bytes
    bool salvage = false;  // a damaged document is converted from what salvage recovers
    bool sync = true;      // the target is flushed to disk before and after its rename
};

// Which read of a damaged document a salvaged conversion wrote.
enum class SalvagedFrom : std::uint8_t {
    Nothing,  // the document was sound
    Salvage,  // the image salvage rebuilt, which yields more than the module's own read
    Module,   // the module's own read of the damaged document, as salvage recovers no more
};

struct ConversionResult {
    std::string bytes;  // when there was no target
    // As qaw gives them: the verdict's on a sound document, bytes that became U+FFFD, no text.
    std::vector<std::string> warnings;
    SalvagedFrom salvagedFrom = SalvagedFrom::Nothing;
    std::optional<salvage::Report> salvaged;  // salvaged: what salvage recovered, when it did
    std::string damage;                       // salvaged: why the document was refused
};

// Converts source as the verdict allows: a target is put in place only when the verdict on
// what the conversion read is "document", or, with salvage asked of a damaged document, from
// salvage's image or the module's own read as salvage's weighing chooses (as qaw convert
// --salvage does). Throws DocumentError for a document that cannot be converted,
// WriteError when the target cannot be written (it is then as it was).
ConversionResult convertSource(const host::Module &module, const Source &source,
                               const ConversionRequest &request);

struct SalvageResult {
    std::vector<std::uint8_t> image;
    salvage::Report report;
};

// What salvage recovers of source as a sound document, checked to read. Throws
// DocumentError (Damaged, or NotADocument) when nothing can be recovered.
SalvageResult salvageSource(const host::Module &module, const Source &source);

// Why the module does not read source, as the package's exception of its kind: what the
// verdict says, or the error met when the verdict finds a document after all.
DocumentError refusal(const host::Module &module, const Source &source, DocumentError met);

}  // namespace qaw::python
