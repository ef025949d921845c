// The page's writers hold no ODT back end: the page makes ODT otherwise.
#include "../../render/src/odt_back_end.h"

namespace qaw::render {

const BackEnd &odtBackEnd() {
    static const BackEnd absent = std::string("ODT is not written by the page's module");
    return absent;
}

OdtDocument::OdtDocument(const OdtBackEnd &backEnd, const CodePage & /*codePage*/,
                         const DocumentInfo & /*info*/)
    : backEnd_(backEnd), session_(nullptr) {}

OdtDocument::~OdtDocument() {
    if (session_ != nullptr) backEnd_.close(session_);
}

void OdtDocument::finish(Output & /*output*/) {}

}  // namespace qaw::render
