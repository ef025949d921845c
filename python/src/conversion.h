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

struct ConversionResult {
    std::string bytes;  // when there was no target
    // As qaw gives them: the verdict's on a sound document, then bytes that became U+FFFD.
    std::vector<std::string> warnings;
    std::optional<salvage::Report> salvaged;  // the document was damaged and salvaged
    std::string damage;                       // salvaged: why the document was refused
};

// Converts source as the verdict allows: a target is put in place only when the verdict on
// what the conversion read is "document". Throws DocumentError for a document that cannot be
// converted, render::OutputError when the target cannot be written (it is then as it was).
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
