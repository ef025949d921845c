// The six on/off attributes: their numbers for the host, their state bits, the record-flag
// bits that start them, and their codes in the text. Rows in announcement order.
#pragma once

#include <cstdint>

namespace qaw {

struct AttributeRow {
    std::uint8_t attribute;  // request 8 operand
    std::uint8_t stateBit;   // in attributeBits
    std::uint8_t flagBit;    // in a record's flags
    std::uint8_t onCode;     // off code is onCode + 0x10
};

inline constexpr AttributeRow kAttributes[6] = {
    {2, 0x01, 0x01, 0x80},  {4, 0x02, 0x02, 0x81}, {11, 0x08, 0x08, 0x83},
    {10, 0x10, 0x10, 0x84}, {3, 0x04, 0x20, 0x85}, {12, 0x20, 0x40, 0x86},
};

constexpr std::uint8_t kOffCodeDelta = 0x10;

}  // namespace qaw
