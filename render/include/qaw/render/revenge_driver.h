// Drives a librevenge text interface (the HTML and ODT generators) from paragraphs:
// character properties become spans, the properties a paragraph ends with become its
// paragraph properties, and a hard page break starts the next paragraph on a new page.
#pragma once

#include <array>
#include <string_view>

#include "qaw/host/paragraph.h"
#include "qaw/render/code_page.h"
#include "qaw/render/fonts.h"

namespace librevenge {
class RVNGTextInterface;
}

namespace qaw::render {

class RevengeDriver : public host::ParagraphSink {
  public:
    // breakEmptyParagraphs: put a line break into each empty paragraph, for targets (HTML)
    // where an empty paragraph would take no room at all.
    RevengeDriver(librevenge::RVNGTextInterface &target, const CodePage &codePage,
                  bool breakEmptyParagraphs = false)
        : target_(target), codePage_(codePage), breakEmptyParagraphs_(breakEmptyParagraphs) {}

    // Opens the document and its page; call once before the first paragraph.
    void begin();
    void paragraph(const host::Paragraph &paragraph) override;
    void endOfDocument() override { finish(); }
    // Closes the page and the document; later calls do nothing.
    void finish();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const { return replaced_; }

  private:
    void openParagraph(const host::ParagraphProperties &properties);

    librevenge::RVNGTextInterface &target_;
    const CodePage &codePage_;
    bool breakEmptyParagraphs_;
    bool begun_ = false;
    bool finished_ = false;
    bool breakPending_ = false;  // a page break waits for the next paragraph
    std::size_t replaced_ = 0;
};

}  // namespace qaw::render
