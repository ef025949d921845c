// What a trace means to a reader of the document: paragraphs of characters, each character
// with the attributes and font in force, each paragraph with the indents, alignment and
// spacing in force at its end. Announcements that repeat the state change nothing.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "recorder.h"

namespace qaw::test {

struct FormattedChar {
    std::uint16_t code;  // a character, or 0x100 + routine 2's operand
    std::uint32_t attributes;
    std::uint32_t font;
    friend bool operator==(const FormattedChar &, const FormattedChar &) = default;
};

struct FormattedParagraph {
    std::vector<FormattedChar> chars;
    std::uint32_t left = 0, right = 0, first = 0, alignment = 1, spacing = 240;
    friend bool operator==(const FormattedParagraph &, const FormattedParagraph &) = default;
};

std::ostream &operator<<(std::ostream &out, const FormattedParagraph &paragraph);

class FormatModel {
  public:
    void feed(const std::vector<Call> &calls);
    std::vector<FormattedParagraph> paragraphs;
    bool ended = false;

  private:
    FormattedParagraph current_;
    std::uint32_t attributes_ = 0, font_ = 1, left_ = 0, right_ = 0, first_ = 0;
    std::uint32_t alignment_ = 1, spacing_ = 240;
};

}  // namespace qaw::test
