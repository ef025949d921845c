// Serialises libodfgen's XML calls into a string: one stream of the package.
#pragma once

#include <libodfgen/libodfgen.hxx>

#include <string>

namespace qaw::render {

class OdfXmlHandler : public OdfDocumentHandler {
  public:
    explicit OdfXmlHandler(std::string &out) : out_(out) {}

    void startDocument() override;
    void endDocument() override { closeStartTag(); }
    void startElement(const char *name, const librevenge::RVNGPropertyList &attributes) override;
    void endElement(const char *name) override;
    void characters(const librevenge::RVNGString &text) override;

  private:
    void closeStartTag();

    std::string &out_;
    bool startTagOpen_ = false;  // "<name ..." written, waiting for "/>" or ">"
};

}  // namespace qaw::render
