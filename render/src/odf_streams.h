// The frame of the package's XML streams: the root element of each, with the namespaces
// the streams use, and the two streams that hold no text: the metadata and the manifest.
#pragma once

#include <string>
#include <string_view>

namespace qaw::render {

// The XML declaration and the start tag of root, with the namespaces and the version.
void appendRootStart(std::string_view root, std::string &out);
void appendRootEnd(std::string_view root, std::string &out);

// meta.xml: the title and the generator, either left out when empty. The title is UTF-8.
std::string metaStream(std::string_view title, std::string_view generator);
// META-INF/manifest.xml of a package of content.xml, styles.xml and meta.xml.
std::string manifestStream();

}  // namespace qaw::render
