#include "qaw/render/odt_writer.h"

#include <libodfgen/libodfgen.hxx>

#include "odf_xml_handler.h"
#include "qaw/host/paragraph.h"
#include "qaw/render/revenge_driver.h"

namespace qaw::render {

struct OdtWriter::Parts {
    Parts(const CodePage &codePage, const Faces &faces)
        : content(streams.content),
          styles(streams.styles),
          meta(streams.meta),
          settings(streams.settings),
          manifest(streams.manifest),
          driver(generator, codePage, faces),
          builder(driver) {
        generator.addDocumentHandler(&content, ODF_CONTENT_XML);
        generator.addDocumentHandler(&styles, ODF_STYLES_XML);
        generator.addDocumentHandler(&meta, ODF_META_XML);
        generator.addDocumentHandler(&settings, ODF_SETTINGS_XML);
        generator.addDocumentHandler(&manifest, ODF_MANIFEST_XML);
    }
    OdtStreams streams;
    OdfXmlHandler content;
    OdfXmlHandler styles;
    OdfXmlHandler meta;
    OdfXmlHandler settings;
    OdfXmlHandler manifest;
    OdtGenerator generator;
    RevengeDriver driver;
    host::ParagraphBuilder builder;
};

OdtWriter::OdtWriter(const CodePage &codePage, Output &output, std::string_view title,
                     std::string_view generator, const Faces &faces)
    : parts_(std::make_unique<Parts>(codePage, faces)), output_(output) {
    parts_->driver.begin(title, generator);
}

OdtWriter::~OdtWriter() = default;

std::size_t OdtWriter::replacedBytes() const {
    return parts_->driver.replacedBytes();
}

host::EventSink &OdtWriter::sink() {
    return parts_->builder;
}

void OdtWriter::finish() {
    parts_->builder.flush();
    parts_->driver.finish();
    output_.write(packageOdt(parts_->streams));
    output_.flush();
}

}  // namespace qaw::render
