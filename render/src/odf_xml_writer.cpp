#include "odf_xml_writer.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "markup_escape.h"
#include "odf_streams.h"
#include "qaw/render/paragraph_layout.h"

namespace qaw::render {

OdfXmlWriter::OdfXmlWriter(const CodePage &codePage, const Faces &faces, std::string_view title,
                           std::string_view generator)
    : codePage_(codePage.escaped(kMarkupEscapes).value()),
      faces_(faces),
      title_(title),
      generator_(generator) {}

std::string_view OdfXmlWriter::paragraphStyle(const host::ParagraphProperties &given,
                                              bool breakBefore) {
    // Indents the page cannot hold make no styles of their own.
    const host::ParagraphProperties properties = onPage(given);
    const ParagraphKey key{properties.indents.left,  properties.indents.right,
                           properties.indents.first, properties.alignment,
                           properties.spacing,       breakBefore};
    std::string &name = paragraphStyles_[key];
    if (name.empty()) {
        name = "P" + std::to_string(paragraphStyles_.size());
        appendParagraphStyle(name, properties, breakBefore, automatic_);
    }
    return name;
}

std::string_view OdfXmlWriter::textStyle(const host::AttributeSet &on) {
    std::string &name = textStyles_[on.bits()];
    if (name.empty()) {
        name = "T" + std::to_string(textStyles_.size());
        appendTextStyle(name, on, automatic_);
    }
    return name;
}

void OdfXmlWriter::openSpan(std::string_view style) {
    body_ += "<text:span text:style-name=\"";
    body_ += style;
    body_ += "\">";
}

void OdfXmlWriter::closeSpan() {
    body_ += "</text:span>";
}

void OdfXmlWriter::openSelector(std::uint32_t number) {
    const std::uint32_t selector = Faces::selector(number);
    if (selector == openSelector_) return;
    closeSelector();
    used_[selector - 1] = true;
    openSpan(selectorStyleName(selector));
    openSelector_ = selector;
}

void OdfXmlWriter::closeSelector() {
    if (openSelector_ == 0) return;
    closeSpan();
    openSelector_ = 0;
}

void OdfXmlWriter::openParagraph(const host::ParagraphProperties &properties) {
    body_ += "<text:p text:style-name=\"";
    body_ += paragraphStyle(properties, breakPending_);
    body_ += "\">";
    paragraphStart_ = body_.size();
    breakPending_ = false;
    afterCharacter_ = false;
}

void OdfXmlWriter::closeParagraph() {
    // An empty paragraph as an empty element.
    if (body_.size() == paragraphStart_) {
        body_.back() = '/';
        body_ += '>';
        return;
    }
    body_ += "</text:p>";
}

bool OdfXmlWriter::startsWithCharacter(const host::Piece &piece) const {
    if (piece.kind != host::PieceKind::Text || piece.text.empty()) return false;
    const std::string first = codePage_.toUtf8(std::string_view(piece.text).substr(0, 1));
    return first != " ";
}

void OdfXmlWriter::appendSpaces(std::size_t count) {
    body_ += "<text:s";
    if (count > 1) {
        body_ += " text:c=\"";
        body_ += std::to_string(count);
        body_ += '"';
    }
    body_ += "/>";
}

// A space stays a plain space only between two characters; every other space (a run's
// others, one at the paragraph's start or end, next to a tab) goes as text:s, which no
// reader folds or drops. characterFollows: the next piece of the paragraph starts with a
// character other than a space.
void OdfXmlWriter::appendText(std::string_view bytes, bool characterFollows) {
    text_.clear();
    replaced_ += codePage_.append(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), text_);
    const std::string_view text = text_;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t spaces = text.find(' ', at);
        const std::size_t stop = spaces == std::string_view::npos ? text.size() : spaces;
        if (stop > at) {
            body_.append(text.substr(at, stop - at));
            afterCharacter_ = true;
            at = stop;
            continue;
        }
        const std::size_t end = std::min(text.find_first_not_of(' ', at), text.size());
        std::size_t run = end - at;
        if (afterCharacter_ && (end < text.size() || characterFollows)) {
            body_ += ' ';
            --run;
        }
        if (run > 0) appendSpaces(run);
        afterCharacter_ = false;
        at = end;
    }
}

void OdfXmlWriter::paragraph(const host::Paragraph &paragraph) {
    bool open = false;
    bool broken = false;   // the paragraph held a page break
    bool written = false;  // text or a tab of the paragraph went before
    const std::vector<host::Piece> &pieces = paragraph.pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const host::Piece &piece = pieces[i];
        if (piece.kind == host::PieceKind::PageBreak) {
            closeSelector();
            if (open) closeParagraph();
            open = false;
            broken = true;
            blankPage();
            breakPending_ = true;
            continue;
        }
        if (!open) {
            openParagraph(written ? afterBreak(paragraph.properties) : paragraph.properties);
        }
        open = true;
        written = true;
        openSelector(piece.properties.font);
        const bool attributes = !piece.properties.attributes.empty();
        if (attributes) openSpan(textStyle(piece.properties.attributes));
        if (piece.kind == host::PieceKind::Tab) {
            body_ += "<text:tab/>";
            afterCharacter_ = false;
        } else {
            appendText(piece.text, i + 1 < pieces.size() && startsWithCharacter(pieces[i + 1]));
        }
        if (attributes) closeSpan();
    }
    closeSelector();
    // An empty paragraph is a blank line; the empty rest after a page break is not (the
    // break's paragraph comes with the next text).
    if (!open && !broken) {
        openParagraph(paragraph.properties);
        open = true;
    }
    if (open) closeParagraph();
}

// A page break that meets another, or the end, before any text: the page it began stays
// blank, and an empty paragraph keeps it.
void OdfXmlWriter::blankPage() {
    if (!breakPending_) return;
    openParagraph(host::ParagraphProperties{});
    closeParagraph();
}

void OdfXmlWriter::finish() {
    if (finished_) return;
    finished_ = true;
    blankPage();
}

OdtStreams OdfXmlWriter::takeStreams() {
    OdtStreams streams;
    std::string head;
    appendRootStart("office:document-content", head);
    appendFontFaces(used_, faces_, head);
    head += "<office:automatic-styles>";
    head += automatic_;
    head += "</office:automatic-styles><office:body><office:text>";
    // The body, by far the largest part, is taken over rather than copied into a second
    // string; the head goes in before it, shifting it within its buffer.
    std::string &content = streams.content;
    content = std::move(body_);
    body_.clear();
    content.insert(0, head);
    content += "</office:text></office:body>";
    appendRootEnd("office:document-content", content);
    streams.styles = stylesStream(used_, faces_);
    streams.meta = metaStream(title_, generator_);
    streams.manifest = manifestStream();
    return streams;
}

}  // namespace qaw::render
