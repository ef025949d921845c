// The ODF package: a zip archive whose first entry is the media type, stored and without an
// extra field, so that a reader can recognise the file from its first bytes.
#include <array>

#include "qaw/render/odt_writer.h"
#include "zip_package.h"

namespace qaw::render {

void writePackage(const OdtStreams &streams, Output &output) {
    std::array entries = {
        ZipEntry{"mimetype", kOdtMediaType, false},
        ZipEntry{"META-INF/manifest.xml", streams.manifest},
        ZipEntry{"content.xml", streams.content},
        ZipEntry{"styles.xml", streams.styles},
        ZipEntry{"meta.xml", streams.meta},
        ZipEntry{"settings.xml", streams.settings},
    };
    const std::size_t count = streams.settings.empty() ? entries.size() - 1 : entries.size();
    auto archive = zipArchive(std::span(entries).first(count));
    if (!archive) {
        output.fail("cannot package the document: " + archive.error().reason);
        return;
    }
    output.write(*archive);
}

}  // namespace qaw::render
