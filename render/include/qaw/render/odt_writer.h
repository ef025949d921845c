// OpenDocument text, its XML written by our own writer (render/src/odf_xml_writer.h) and
// packaged by our own (render/src/zip_package.h). The document is built in memory; finish()
// packages it and writes the package to the output.
#pragma once

#include <memory>
#include <string>

#include "qaw/host/events.h"
#include "qaw/render/code_page.h"
#include "qaw/render/faces.h"
#include "qaw/render/output.h"

namespace qaw::render {

inline constexpr std::string_view kOdtMediaType = "application/vnd.oasis.opendocument.text";

// The XML streams of one text document.
struct OdtStreams {
    std::string content;
    std::string styles;
    std::string meta;
    std::string settings;
    std::string manifest;
};

// Writes the package of the streams to output: `mimetype` first and stored, then
// META-INF/manifest.xml, content.xml, styles.xml, meta.xml and settings.xml, deflated unless
// that would not make them smaller. The same streams give the same bytes on every platform.
// Streams too large for a zip archive without ZIP64 are the output's failure.
void writePackage(const OdtStreams &streams, Output &output);

class OdtWriter {
  public:
    // The title and the generator (the program and its version) go into the metadata;
    // either may be empty.
    OdtWriter(const CodePage &codePage, Output &output, std::string_view title = {},
              std::string_view generator = {}, const Faces &faces = {});
    OdtWriter(const OdtWriter &) = delete;
    OdtWriter &operator=(const OdtWriter &) = delete;
    ~OdtWriter();

    // Where the document's events go.
    host::EventSink &sink();
    // Closes the document and writes the package to the output; a package that cannot be
    // made is the output's failure.
    void finish();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Output &output_;
};

}  // namespace qaw::render
