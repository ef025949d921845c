// Writes the ODF text of a document from its paragraphs, as the XML streams of the package.
// Our own writer of the XML, with nothing beyond the standard library, because the viewer
// builds this same writer to WebAssembly, where the ODF libraries cannot be built.
//
// Text stands in a span of its selector's named style, its attributes in a span inside
// that; the properties a paragraph ends with become its paragraph style, and a hard page
// break starts the next paragraph on a new page (an empty one when no text follows before
// the next break or the end). Spaces a reader would fold (runs, and spaces at a line's start
// or end) go as text:s, tabs as text:tab. Each distinct paragraph format and attribute set
// has one automatic style, named in the order first met, so the same document always gives
// the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "odf_styles.h"
#include "qaw/host/paragraph.h"
#include "qaw/render/code_page.h"
#include "qaw/render/faces.h"
#include "qaw/render/odt_writer.h"

namespace qaw::render {

class OdfXmlWriter : public host::ParagraphSink {
  public:
    // The title and the generator (the program and its version) go into the metadata;
    // either may be empty.
    OdfXmlWriter(const CodePage &codePage, const Faces &faces, std::string_view title,
                 std::string_view generator);

    void paragraph(const host::Paragraph &paragraph) override;
    void endOfDocument() override { finish(); }
    // Ends the text; later calls do nothing.
    void finish();
    // The streams of the document (call finish() first); the writer keeps no text after.
    OdtStreams takeStreams();
    // How many bytes stood for no character and were written as U+FFFD.
    std::size_t replacedBytes() const { return replaced_; }

  private:
    using ParagraphKey =
        std::tuple<std::int32_t, std::int32_t, std::int32_t, host::Alignment, std::uint32_t, bool>;

    void openParagraph(const host::ParagraphProperties &properties);
    void closeParagraph();
    void openSpan(std::string_view style);
    void closeSpan();
    std::string_view paragraphStyle(const host::ParagraphProperties &properties, bool breakBefore);
    std::string_view textStyle(const host::AttributeSet &on);
    // Opens the span of the selector a number stands for, closing another's.
    void openSelector(std::uint32_t number);
    void closeSelector();
    void appendText(std::string_view bytes, bool characterFollows);
    void appendSpaces(std::size_t count);
    bool startsWithCharacter(const host::Piece &piece) const;
    void blankPage();

    const CodePage codePage_;  // the document's, writing markup characters escaped
    const Faces faces_;
    const std::string title_;
    const std::string generator_;
    std::uint32_t openSelector_ = 0;  // the selector whose span is open, or 0
    bool finished_ = false;
    bool breakPending_ = false;    // a page break waits for the next paragraph
    bool afterCharacter_ = false;  // the paragraph's last output was a character, not a space
    std::size_t replaced_ = 0;
    std::size_t paragraphStart_ = 0;  // where the open paragraph's content starts in body_
    std::string text_;                // the current piece's text, escaped
    std::string body_;                // the paragraphs written so far
    std::string automatic_;           // their automatic styles, in the order first met
    std::map<ParagraphKey, std::string> paragraphStyles_;
    std::map<std::uint32_t, std::string> textStyles_;  // by the attributes' bits
    SelectorsUsed used_{};
};

}  // namespace qaw::render
