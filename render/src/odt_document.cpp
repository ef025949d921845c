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
    struct Target {
        Output &output;
        std::string failure;
    } target{output, {}};
    // The output's failure is caught on this side and thrown again here.
    const OdtWrite write = [](void *context, const char *bytes, std::size_t size) noexcept {
        auto &to = *static_cast<Target *>(context);
        try {
            to.output.write(std::string_view(bytes, size));
            return true;
        } catch (const std::exception &error) {
            to.failure = error.what();
        } catch (...) {
            to.failure = "unknown error";
        }
        return false;
    };
    const char *why = nullptr;
    if (!backEnd_.finish(*session_, write, &target, &why)) {
        throw OutputError(!target.failure.empty() ? target.failure
                                                  : std::string(why != nullptr ? why : "failed"));
    }
    output.flush();
}

}  // namespace qaw::render
