// Drives a librevenge text interface (the ODT generator) from paragraphs: text stands in a
// span of its selector's named style, its attributes in a span inside that; the properties a
// paragraph ends with become its paragraph properties, and a hard page break starts the next
// paragraph on a new page (an empty one when no text follows before the next break or the end).
// Spaces the target would fold (runs, and spaces at a line's start or end) go as insertSpace, tabs
// as insertTab. Each distinct format's property list is built once and reused.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "qaw/host/paragraph.h"
#include "qaw/render/code_page.h"
#include "qaw/render/faces.h"

namespace librevenge {
class RVNGTextInterface;
class RVNGPropertyList;
}  // namespace librevenge

namespace qaw::render {

class RevengeDriver : public host::ParagraphSink {
  public:
    RevengeDriver(librevenge::RVNGTextInterface &target, const CodePage &codePage,
                  const Faces &faces = {});
    RevengeDriver(const RevengeDriver &) = delete;
    RevengeDriver &operator=(const RevengeDriver &) = delete;
    ~RevengeDriver() override;

    // Opens the document, with its title and generator (either may be empty) as metadata,
    // and its page; call before the first paragraph (a paragraph or finish() does it
    // without metadata).
    void begin(std::string_view title = {}, std::string_view generator = {});
    void paragraph(const host::Paragraph &paragraph) override;
    void endOfDocument() override { finish(); }
    // Closes the page and the document; later calls do nothing.
    void finish();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const { return replaced_; }

  private:
    using ParagraphKey =
        std::tuple<std::int32_t, std::int32_t, std::int32_t, host::Alignment, std::uint32_t, bool>;

    void openParagraph(const host::ParagraphProperties &properties);
    const librevenge::RVNGPropertyList &paragraphList(const host::ParagraphProperties &properties,
                                                      bool breakBefore);
    const librevenge::RVNGPropertyList &attributeList(const host::AttributeSet &on);
    // Opens the span of the selector a number stands for, closing another's.
    void openSelector(std::uint32_t number);
    void closeSelector();
    void insertText(std::string_view bytes, bool characterFollows);
    bool startsWithCharacter(const host::Piece &piece) const;
    void flushText();
    void blankPage();

    librevenge::RVNGTextInterface &target_;
    const CodePage &codePage_;
    const Faces faces_;
    std::uint32_t openSelector_ = 0;  // the selector whose span is open, or 0
    bool begun_ = false;
    bool finished_ = false;
    bool breakPending_ = false;    // a page break waits for the next paragraph
    bool afterCharacter_ = false;  // the paragraph's last output was a character, not a space
    std::size_t replaced_ = 0;
    std::string utf8_;     // the current piece's text
    std::string pending_;  // text not yet handed to the target
    std::map<ParagraphKey, std::unique_ptr<librevenge::RVNGPropertyList>> paragraphLists_;
    std::map<std::uint32_t, std::unique_ptr<librevenge::RVNGPropertyList>> attributeLists_;
    std::array<std::unique_ptr<librevenge::RVNGPropertyList>, Faces::kSelectors> selectorLists_;
};

}  // namespace qaw::render
