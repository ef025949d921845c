/*
 * Turns the replayed events into an ODT package. The builder gathers events into paragraphs for
 * the XML writer, and nothing reaches the output until finish() packages the finished streams.
 */
#include "qaw/render/odt_writer.h"

#include "odf_xml_writer.h"
#include "qaw/host/paragraph.h"

namespace qaw::render {

struct OdtWriter::Parts {
    Parts(const CodePage &codePage, const Faces &faces, std::string_view title,
          std::string_view generator)
        : document(codePage, faces, title, generator), builder(document) {}
    // Declared before builder, which is constructed from it and so must be destroyed first.
    OdfXmlWriter document;
    host::ParagraphBuilder builder;
};

OdtWriter::OdtWriter(const CodePage &codePage, Output &output, std::string_view title,
                     std::string_view generator, const Faces &faces)
    : parts_(std::make_unique<Parts>(codePage, faces, title, generator)), output_(output) {}

OdtWriter::~OdtWriter() = default;

std::size_t OdtWriter::replacedBytes() const {
    return parts_->document.replacedBytes();
}

host::EventSink &OdtWriter::sink() {
    return parts_->builder;
}

void OdtWriter::finish() {
    // What the builder still holds must reach the document before its streams are closed and
    // taken.
    parts_->builder.flush();
    parts_->document.finish();
    writePackage(parts_->document.takeStreams(), output_);
    output_.flush();
}

}  // namespace qaw::render
