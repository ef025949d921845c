// The one verdict on a file, the one that qaw check gives.
#pragma once

#include <cstdint>
#include <string>

#include "qaw/host/module.h"
#include "source.h"

namespace qaw::python {

enum class Verdict : std::uint8_t { Document, Damaged, NotADocument };

struct Judgement {
    Verdict verdict = Verdict::NotADocument;
    std::string reason;  // empty for a document
};

// "document", "damaged", "not-a-document".
const char *verdictWord(Verdict verdict);

Judgement judge(const host::Module &module, const Source &source);

}  // namespace qaw::python
