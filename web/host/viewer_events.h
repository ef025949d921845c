// The words of the batch the viewer's host hands to the page: the kind of call in the top
// byte and its operand below; indents take their three operands in the words that follow.
// The page reads these numbers from this file.
#pragma once

#include <cstdint>

namespace qaw::web {

enum EventKind : std::uint32_t {
    kCharacter = 1,  // the byte
    kTab = 2,
    kPageBreak = 3,
    kParagraphEnd = 4,
    kEnd = 5,        // end of the document
    kFont = 6,       // font number
    kSpacing = 7,    // line spacing in twips
    kAttribute = 8,  // attribute number, kAttributeOn when on
    kAlignment = 9,  // alignment number
    kIndents = 10,   // then left, right, first: signed twips
};

// Where a word's kind and operand lie.
enum WordLayout : std::uint32_t {
    kKindShift = 24,
    kOperandMask = 0xFFFFFF,
    kAttributeOn = 0x100,  // in an attribute's operand
};

constexpr std::uint32_t event(EventKind kind, std::uint32_t operand) {
    return (static_cast<std::uint32_t>(kind) << kKindShift) | (operand & kOperandMask);
}

}  // namespace qaw::web
