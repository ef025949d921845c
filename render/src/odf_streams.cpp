/*
 * Builds the XML envelope of the ODF streams by appending text to strings. appendRootStart and
 * appendRootEnd bracket a document stream and must be given the same root name, with the content
 * appended in between. metaStream uses the pair itself, while manifestStream writes its own root,
 * because the manifest has a namespace of its own. No state is kept between calls.
 */
#include "odf_streams.h"

#include "markup_escape.h"
#include "qaw/render/odt_writer.h"

namespace qaw::render {
namespace {

constexpr std::string_view kVersion = "1.2";

// Each entry begins with a space, so the list can directly follow the root's name.
constexpr std::string_view kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"";

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void appendElement(std::string_view name, std::string_view text, std::string &out) {
    // The name goes in as it stands and must be a valid tag name; only the text is escaped.
    out += '<';
    out += name;
    out += '>';
    appendEscaped(text, out);
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

void appendRootStart(std::string_view root, std::string &out) {
    out += kDeclaration;
    out += '<';
    out += root;
    out += kNamespaces;
    out += " office:version=\"";
    out += kVersion;
    out += "\">";
}

void appendRootEnd(std::string_view root, std::string &out) {
    out += "</";
    out += root;
    out += ">\n";
}

std::string metaStream(std::string_view title, std::string_view generator) {
    std::string out;
    appendRootStart("office:document-meta", out);
    out += "<office:meta>";
    if (!generator.empty()) appendElement("meta:generator", generator, out);
    if (!title.empty()) appendElement("dc:title", title, out);
    out += "</office:meta>";
    appendRootEnd("office:document-meta", out);
    return out;
}

std::string manifestStream() {
    std::string out(kDeclaration);
    out +=
        "<manifest:manifest"
        " xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
        " manifest:version=\"";
    out += kVersion;
    // The path "/" stands for the package as a whole, so it carries the ODT media type rather than
    // text/xml.
    out += "\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"";
    out += kVersion;
    out += "\" manifest:media-type=\"";
    out += kOdtMediaType;
    out += "\"/>";
    // These names must match the package's own entries.
    for (const char *stream : {"content.xml", "styles.xml", "meta.xml"}) {
        out += "<manifest:file-entry manifest:full-path=\"";
        out += stream;
        out += "\" manifest:media-type=\"text/xml\"/>";
    }
    out += "</manifest:manifest>\n";
    return out;
}

}  // namespace qaw::render
