// One document written by the ODT back end, on the program's side of its table: the same
// wherever the table comes from (loaded with dlopen, or linked in by the page's ODT part).
#include <exception>
#include <new>
#include <string>

#include "odt_back_end.h"

namespace qaw::render {

OdtDocument::OdtDocument(const OdtBackEnd &backEnd, const CodePage &codePage,
                         const DocumentInfo &info)
    : backEnd_(backEnd), session_(backEnd.open(codePage, info.title.c_str(), info.faces)) {
    if (session_ == nullptr) throw std::bad_alloc();
}

OdtDocument::~OdtDocument() {
    backEnd_.close(session_);
}

void OdtDocument::finish(Output &output) {
    // The output keeps its own failure; the back end is told of it by the answer.
    const OdtWrite write = [](void *context, const char *bytes, std::size_t size) noexcept {
        auto &to = *static_cast<Output *>(context);
        try {
            to.write(std::string_view(bytes, size));
        } catch (const std::bad_alloc &) {
            to.fail("out of memory");
        }
        return !to.failure();
    };
    const char *why = nullptr;
    if (!backEnd_.finish(*session_, write, &output, &why)) {
        output.fail(why != nullptr && *why != '\0' ? why : "failed");
    }
    output.flush();
}

}  // namespace qaw::render
