// HTML5, streamed by a writer of our own: the head with one style sheet, then the
// paragraphs. The style sheet names each paragraph format of the document once, so the
// document is replayed twice: first into survey(), which learns the formats, then into
// startPage(). A paragraph takes the format it ends in: a short one is held until its end,
// a long one written as it comes in the format the survey saw; never is the page held.
#pragma once

#include <memory>
#include <string_view>

#include "qaw/host/events.h"
#include "qaw/render/code_page.h"
#include "qaw/render/faces.h"
#include "qaw/render/output.h"

namespace qaw::render {

class HtmlWriter {
  public:
    HtmlWriter(const CodePage &codePage, Output &output, std::string_view title,
               const Faces &faces = {});
    HtmlWriter(const HtmlWriter &) = delete;
    HtmlWriter &operator=(const HtmlWriter &) = delete;
    ~HtmlWriter();

    // Where the first replay goes.
    host::EventSink &survey();
    // Ends the survey, writes the head, and gives where the second replay goes.
    host::EventSink &startPage();
    // Closes the page and hands everything on to the output.
    void finish();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace qaw::render
