// The six on/off attributes: their numbers for the host, their state bits, the record-flag
// bits that start them, and their codes in the text. Rows in announcement order.
#pragma once

#include <array>
#include <cstdint>

#include "qaw/filter.h"

namespace qaw {

struct AttributeRow {
    std::uint8_t attribute;  // request 8 operand
    std::uint8_t stateBit;   // in attributeBits
    std::uint8_t flagBit;    // in a record's flags
    std::uint8_t onCode;     // off code is onCode + 0x10
};

inline constexpr AttributeRow kAttributes[6] = {
    {QAW_ATTRIBUTE_BOLD, 0x01, 0x01, 0x80},      {QAW_ATTRIBUTE_ITALIC, 0x02, 0x02, 0x81},
    {QAW_ATTRIBUTE_SUBSCRIPT, 0x08, 0x08, 0x83}, {QAW_ATTRIBUTE_SUPERSCRIPT, 0x10, 0x10, 0x84},
    {QAW_ATTRIBUTE_UNDERLINE, 0x04, 0x20, 0x85}, {QAW_ATTRIBUTE_STRIKE, 0x20, 0x40, 0x86},
};

constexpr std::uint8_t kOffCodeDelta = 0x10;

// Attribute codes of the text, looked up by code byte: the row of kAttributes, and whether
// the code switches it on.
struct AttributeCode {
    std::int8_t row;  // -1: not an attribute code
    bool on;
};

constexpr std::array<AttributeCode, 256> makeAttributeCodes() {
    std::array<AttributeCode, 256> codes{};
    for (AttributeCode &code : codes) code = {-1, false};
    for (int row = 0; row < 6; ++row) {
        codes[kAttributes[row].onCode] = {static_cast<std::int8_t>(row), true};
        codes[kAttributes[row].onCode + kOffCodeDelta] = {static_cast<std::int8_t>(row), false};
    }
    return codes;
}

inline constexpr std::array<AttributeCode, 256> kAttributeCodes = makeAttributeCodes();

}  // namespace qaw
