// Paragraphs for the back ends, built from the event stream: character properties apply
// from where they are sent, paragraph properties in force at a paragraph's end apply to the
// whole paragraph. The state the module announces at the start of every read is taken as
// what it is: a repeat changes nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qaw/host/events.h"

namespace qaw::host {

// The six on/off character attributes as a set.
class AttributeSet {
  public:
    bool has(Attribute which) const { return (bits_ & bit(which)) != 0; }
    void set(Attribute which, bool on) {
        bits_ = on ? (bits_ | bit(which)) : (bits_ & ~bit(which));
    }
    bool empty() const { return bits_ == 0; }
    // One bit an attribute, at its number: a key for tables of formats.
    std::uint32_t bits() const { return bits_; }
    friend bool operator==(const AttributeSet &, const AttributeSet &) = default;

  private:
    static std::uint32_t bit(Attribute which) {
        return std::uint32_t{1} << static_cast<std::uint32_t>(which);
    }
    std::uint32_t bits_ = 0;
};

struct CharacterProperties {
    AttributeSet attributes;
    std::uint32_t font = 1;  // the selector, 1 to 8 (routine 31)
    friend bool operator==(const CharacterProperties &, const CharacterProperties &) = default;
};

struct ParagraphProperties {
    Indents indents;                                  // twips
    Alignment alignment = Alignment::Left;            //
    std::uint32_t spacing = QAW_TWIPS_PER_LINE_STEP;  // line spacing, twips
    friend bool operator==(const ParagraphProperties &, const ParagraphProperties &) = default;
};

enum class PieceKind : std::uint8_t { Text, Tab, PageBreak };

// A run of text in one set of character properties, or a tab or page break in place (with
// the character properties in force where it stands).
struct Piece {
    PieceKind kind = PieceKind::Text;
    std::string text;  // Text: bytes in the document's code page
    CharacterProperties properties;
    friend bool operator==(const Piece &, const Piece &) = default;
};

struct Paragraph {
    std::vector<Piece> pieces;  // adjacent text in equal properties is one piece
    ParagraphProperties properties;
    bool ended = true;  // false for text after the last paragraph end, closed by the end
    friend bool operator==(const Paragraph &, const Paragraph &) = default;
};

// Receives complete paragraphs.
class ParagraphSink {
  public:
    virtual ~ParagraphSink() = default;
    virtual void paragraph(const Paragraph &paragraph) = 0;
    virtual void sectionStart() {}
    virtual void endOfDocument() {}
};

// An EventSink that follows the paragraph format the calls leave in force: the one place the
// back ends take it from. A paragraph takes the format in force at its end, which holds until
// a call changes it.
class FormatFollower : public EventSink {
  public:
    void spacing(std::uint32_t twips) final { format_.spacing = twips; }
    void alignment(Alignment which) final { format_.alignment = which; }
    void indents(const Indents &value) final { format_.indents = value; }
    const ParagraphProperties &format() const { return format_; }

  private:
    ParagraphProperties format_;
};

// An EventSink that builds paragraphs. Its answer at every paragraph end is `answer`
// (Continue unless changed), so it can be given to a Document directly.
class ParagraphBuilder : public FormatFollower {
  public:
    explicit ParagraphBuilder(ParagraphSink &sink) : sink_(sink) {}

    void characters(std::span<const std::uint8_t> bytes) override;
    void tab() override;
    void pageBreak() override;
    ParagraphAnswer paragraphEnd() override;
    void endOfDocument() override;
    void sectionStart() override;
    void font(std::uint32_t number) override;
    void attribute(Attribute which, bool on) override;

    // Hands on the paragraph begun so far, if it holds anything (ended = false).
    void flush();

    const CharacterProperties &characterProperties() const { return character_; }
    const ParagraphProperties &paragraphProperties() const { return format(); }
    ParagraphAnswer answer = ParagraphAnswer::Continue;

  private:
    void add(PieceKind kind, std::span<const std::uint8_t> bytes);

    ParagraphSink &sink_;
    CharacterProperties character_;
    Paragraph paragraph_;
};

// Keeps every paragraph it is given; for tests and small documents.
class ParagraphCollector : public ParagraphSink {
  public:
    void paragraph(const Paragraph &paragraph) override { paragraphs.push_back(paragraph); }
    std::vector<Paragraph> paragraphs;
};

}  // namespace qaw::host
