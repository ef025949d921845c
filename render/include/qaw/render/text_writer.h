// Plain text, streamed: UTF-8, a newline at every paragraph end, a tab as \t and a hard
// page break as \f. Only the current run of text is held, never the document.
#pragma once

#include <string>

#include "qaw/host/events.h"
#include "qaw/render/code_page.h"
#include "qaw/render/output.h"

namespace qaw::render {

class TextWriter : public host::EventSink {
  public:
    TextWriter(const CodePage &codePage, Output &output) : codePage_(codePage), output_(output) {}

    void characters(std::span<const std::uint8_t> bytes) override;
    void tab() override { put('\t'); }
    void pageBreak() override { put('\f'); }
    host::ParagraphAnswer paragraphEnd() override;
    void endOfDocument() override { finish(); }

    // Hands everything on to the output; the end of the document does it too.
    void finish();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const { return replaced_; }

  private:
    void put(char c);
    void spill();

    const CodePage &codePage_;
    Output &output_;
    std::string pending_;
    std::size_t replaced_ = 0;
};

}  // namespace qaw::render
