// The ODT back end's exported table: the one name qaw looks up in libqawodt.so.
#include "odt_back_end.h"
#include "qaw/render/odt_writer.h"

namespace qaw::render {
namespace {

class OdtDocumentWriter : public DocumentWriter {
  public:
    OdtDocumentWriter(const CodePage &codePage, Output &output) : writer_(codePage, output) {}
    host::EventSink &sink() override { return writer_.sink(); }
    void finish() override { writer_.finish(); }
    std::size_t replacedBytes() const override { return writer_.replacedBytes(); }

  private:
    OdtWriter writer_;
};

std::unique_ptr<DocumentWriter> makeWriter(const CodePage &codePage, Output &output,
                                           const DocumentInfo &info) {
    (void)info;  // the title is not written yet
    return std::make_unique<OdtDocumentWriter>(codePage, output);
}

}  // namespace
}  // namespace qaw::render

extern "C" __attribute__((visibility("default"))) const qaw::render::OdtBackEnd qaw_odt_back_end = {
    qaw::render::kOdtBackEndInterface,
    QAW_PROJECT_VERSION,
    &qaw::render::makeWriter,
};
