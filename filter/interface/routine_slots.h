// Routine numbers to slots. The slot order is fixed by the block layout; installing maps a
// number to its slot through a constant table.
#pragma once

#include <array>
#include <cstdint>

#include "interface/proc_block.h"

namespace qaw {

// Slot order: 1-30, 113, 109-112, 31-35, 104, 36-75, 114, 76-103, 105-108.
constexpr std::array<std::uint8_t, kRoutineSlots + 1> makeSlotTable() {
    std::array<std::uint8_t, kRoutineSlots + 1> slotOf{};
    int slot = 0;
    auto place = [&](int first, int last) {
        for (int n = first; n <= last; ++n) slotOf[n] = static_cast<std::uint8_t>(slot++);
    };
    place(1, 30);
    place(113, 113);
    place(109, 112);
    place(31, 35);
    place(104, 104);
    place(36, 75);
    place(114, 114);
    place(76, 103);
    place(105, 108);
    return slotOf;
}

inline constexpr std::array<std::uint8_t, kRoutineSlots + 1> kSlotOf = makeSlotTable();

constexpr int slotOf(int routine) {
    return kSlotOf[routine];
}

void resetRoutines(ProcBlock *proc);

}  // namespace qaw

namespace qaw::detail {

constexpr bool slotTableIsPermutation() {
    std::array<bool, kRoutineSlots> seen{};
    for (int n = 1; n <= kRoutineSlots; ++n) {
        if (kSlotOf[n] >= kRoutineSlots || seen[kSlotOf[n]]) return false;
        seen[kSlotOf[n]] = true;
    }
    return true;
}
static_assert(slotTableIsPermutation(), "every routine number needs exactly one slot");

}  // namespace qaw::detail
