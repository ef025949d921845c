// HTML through librevenge's HTML generator. The generator builds the page in memory and
// hands it over at the end, so the whole page is written by finish().
#pragma once

#include <memory>

#include "qaw/host/events.h"
#include "qaw/render/code_page.h"
#include "qaw/render/output.h"

namespace qaw::render {

class HtmlWriter {
  public:
    HtmlWriter(const CodePage &codePage, Output &output);
    HtmlWriter(const HtmlWriter &) = delete;
    HtmlWriter &operator=(const HtmlWriter &) = delete;
    ~HtmlWriter();

    // Where the document's events go.
    host::EventSink &sink();
    // Closes the document and writes the page to the output.
    void finish();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    Output &output_;
};

}  // namespace qaw::render
