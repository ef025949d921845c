// The calling form of every output routine the reader uses. Each call reads its slot and the
// user words straight from the block.
#pragma once

#include <cstdint>

#include "interface/noop.h"
#include "interface/proc_block.h"
#include "interface/routine_slots.h"

namespace qaw {

template <typename Form>
inline Form routineAt(const ProcBlock *proc, int routine) {
    return reinterpret_cast<Form>(proc->routineSlots[slotOf(routine)]);
}

inline void callCharacter(const ProcBlock *proc, std::uint16_t character) {
    routineAt<QawRoutine1>(proc, QAW_ROUTINE_CHARACTER)(character, proc->user1, proc->user2);
}

inline void callSpecial(const ProcBlock *proc, std::uint32_t what) {
    routineAt<QawRoutine2>(proc, QAW_ROUTINE_SPECIAL)(what, proc->user1, proc->user2);
}

// Routine 5. Returns true when the host answers "stop". The shared no-op sets no answer, so
// it is never called for one: it stands for "go on".
inline bool callBreak(const ProcBlock *proc, std::uint32_t what) {
    VwRoutine slot = proc->routineSlots[slotOf(QAW_ROUTINE_BREAK)];
    if (slot == noopRoutine()) return false;
    std::int32_t answer = reinterpret_cast<QawRoutine5>(slot)(what, 0, proc->user1, proc->user2);
    return static_cast<std::uint16_t>(answer) == QAW_BREAK_ANSWER_STOP;
}

inline void callSection(const ProcBlock *proc) {
    routineAt<QawRoutine18>(proc, QAW_ROUTINE_SECTION)(0, 0, 0, proc->user1, proc->user2);
}

inline void callFont(const ProcBlock *proc, std::uint32_t selector) {
    routineAt<QawRoutine2>(proc, QAW_ROUTINE_FONT)(selector, proc->user1, proc->user2);
}

inline void callSpacing(const ProcBlock *proc, std::uint32_t spacing) {
    routineAt<QawRoutine99>(proc, QAW_ROUTINE_SPACING)(QAW_SPACING_LINE, spacing, 0, 0, proc->user1,
                                                       proc->user2);
}

inline void callRequest(const ProcBlock *proc, std::uint32_t request, std::uint32_t a,
                        std::uint32_t b, std::uint32_t c) {
    routineAt<QawRoutine99>(proc, QAW_ROUTINE_FORMAT)(request, a, b, c, proc->user1, proc->user2);
}

inline void callAttribute(const ProcBlock *proc, std::uint32_t attribute, bool on) {
    callRequest(proc, QAW_REQUEST_ATTRIBUTE, attribute, on ? 1 : 0, 0);
}

inline void callAlignment(const ProcBlock *proc, std::uint32_t alignment) {
    callRequest(proc, QAW_REQUEST_ALIGNMENT, alignment, 0, 0);
}

// Request 13: signed columns in twips, passed in 32-bit words.
inline void callIndents(const ProcBlock *proc, std::int16_t left, std::int16_t right,
                        std::int16_t first) {
    callRequest(proc, QAW_REQUEST_INDENTS, static_cast<std::uint32_t>(left * QAW_TWIPS_PER_COLUMN),
                static_cast<std::uint32_t>(right * QAW_TWIPS_PER_COLUMN),
                static_cast<std::uint32_t>(first * QAW_TWIPS_PER_COLUMN));
}

}  // namespace qaw
