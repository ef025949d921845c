// The page's style sheet: fixed rules for the character properties and the page, and one
// class for each paragraph format the document uses.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qaw/host/paragraph.h"
#include "qaw/render/faces.h"

namespace qaw::render {

// The distinct paragraph formats of a document, in the order first met. Past kMax
// formats a paragraph carries its format inline, so a document that changes format at
// every paragraph still keeps the table small. Formats are kept as laid out on the page
// (onPage), so that indents the page cannot hold make no formats of their own.
class ParagraphFormats {
  public:
    static constexpr std::size_t kMax = 256;

    void add(const host::ParagraphProperties &format);
    // The format's index in the table, if it has one.
    std::optional<std::size_t> find(const host::ParagraphProperties &format) const;
    const std::vector<host::ParagraphProperties> &all() const { return formats_; }

  private:
    std::vector<host::ParagraphProperties> formats_;
    mutable std::size_t last_ = 0;  // paragraphs run in formats: look here first
};

// The whole <style> element's contents.
void appendStyleSheet(const ParagraphFormats &formats, const Faces &faces, std::string &out);
// The declarations of one paragraph format on the page, as a class or a style attribute
// holds them.
void appendParagraphDeclarations(const host::ParagraphProperties &format, std::string &out);
// The class attribute's value for text in these properties; empty for plain text in
// selector 1.
void appendCharacterClasses(const host::CharacterProperties &properties, std::string &out);
inline constexpr std::string_view kParagraphClassPrefix = "p";
inline constexpr std::string_view kSelectorClassPrefix = "sel";
inline constexpr std::string_view kPageBreakClass = "page-break";

}  // namespace qaw::render
