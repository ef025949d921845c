/*
 * Collects text, tabs and page breaks as pieces and hands them to the sink as one paragraph,
 * either at its end or unfinished on a flush. A piece keeps the character properties in force when
 * it was added, so font and attribute changes touch later pieces only.
 */
#include "qaw/host/paragraph.h"

#include <utility>

namespace qaw::host {

void ParagraphBuilder::add(PieceKind kind, std::span<const std::uint8_t> bytes) {
    std::vector<Piece> &pieces = paragraph_.pieces;
    // "ab" followed by "cd" under equal properties becomes one piece "abcd"; a tab between them,
    // or a changed font, starts a new piece.
    if (kind == PieceKind::Text && !pieces.empty() && pieces.back().kind == PieceKind::Text &&
        pieces.back().properties == character_) {
        pieces.back().text.append(bytes.begin(), bytes.end());
        return;
    }
    Piece piece{kind, std::string(bytes.begin(), bytes.end()), character_};
    pieces.push_back(std::move(piece));
}

void ParagraphBuilder::characters(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) add(PieceKind::Text, bytes);
}

void ParagraphBuilder::tab() {
    add(PieceKind::Tab, {});
}

void ParagraphBuilder::pageBreak() {
    add(PieceKind::PageBreak, {});
}

ParagraphAnswer ParagraphBuilder::paragraphEnd() {
    paragraph_.ended = true;
    paragraph_.properties = format();
    sink_.paragraph(paragraph_);
    paragraph_.pieces.clear();
    return answer;
}

void ParagraphBuilder::flush() {
    // Without pieces there is nothing unfinished to hand on, whereas paragraphEnd() delivers an
    // empty paragraph too.
    if (paragraph_.pieces.empty()) return;
    paragraph_.ended = false;
    paragraph_.properties = format();
    sink_.paragraph(paragraph_);
    paragraph_.pieces.clear();
}

void ParagraphBuilder::endOfDocument() {
    flush();
    sink_.endOfDocument();
}

void ParagraphBuilder::sectionStart() {
    sink_.sectionStart();
}

void ParagraphBuilder::font(std::uint32_t number) {
    character_.font = number;
}

void ParagraphBuilder::attribute(Attribute which, bool on) {
    character_.attributes.set(which, on);
}

}  // namespace qaw::host
