/*
 * Turns libodfgen's calls into XML text appended to the caller's string. A start tag stays open
 * until the next call shows whether the element has content: a child or text closes it with ">",
 * while an immediate end makes it "/>". The calls must therefore come properly nested.
 */
#include "odf_xml_handler.h"

namespace qaw::render {

void OdfXmlHandler::startDocument() {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void OdfXmlHandler::closeStartTag() {
    if (startTagOpen_) out_ += '>';
    startTagOpen_ = false;
}

void OdfXmlHandler::startElement(const char *name, const librevenge::RVNGPropertyList &attributes) {
    closeStartTag();
    out_ += '<';
    out_ += name;
    librevenge::RVNGPropertyList::Iter attribute(attributes);
    for (attribute.rewind(); attribute.next();) {
        // Nested lists are the generator's own bookkeeping, not attributes.
        if (attribute.child() != nullptr || attribute() == nullptr) continue;
        out_ += ' ';
        out_ += attribute.key();
        out_ += "=\"";
        out_ += librevenge::RVNGString::escapeXML(attribute()->getStr()).cstr();
        out_ += '"';
    }
    startTagOpen_ = true;
}

void OdfXmlHandler::endElement(const char *name) {
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
        return;
    }
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void OdfXmlHandler::characters(const librevenge::RVNGString &text) {
    // Returning before the tag is closed lets an element given only empty text still end as "/>".
    if (text.empty()) return;
    closeStartTag();
    out_ += librevenge::RVNGString::escapeXML(text).cstr();
}

}  // namespace qaw::render
