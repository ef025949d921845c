#include "judge.h"

#include "qaw/host/document.h"

namespace qaw::python {

const char *verdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Document:
            return "document";
        case Verdict::Damaged:
            return "damaged";
        case Verdict::NotADocument:
            return "not-a-document";
    }
    return "not-a-document";
}

Judgement judge(const host::Module &module, const Source &source) {
    const std::vector<std::uint8_t> lead = source.leading(4);
    const bool signature = lead.size() == 4 && lead[2] == 'W' && lead[3] == 'P';
    const auto file = source.reopen();
    auto document = host::Document::open(module, file->hostFile());
    if (!document) {
        if (!signature) return {Verdict::NotADocument, "not a Q&A Write document"};
        return {Verdict::Damaged,
                "it begins as a Q&A Write document but the module refuses to open it (a cut or "
                "corrupt header or index)"};
    }
    for (;;) {
        const host::ReadResult result = document->read();
        if (result == host::ReadResult::Ended) return {Verdict::Document, {}};
        if (result == host::ReadResult::Failed) {
            return {Verdict::Damaged, "the module opens it but a read fails: damaged or cut short"};
        }
    }
}

}  // namespace qaw::python
