/*
 * Fills the block's output routine slots, putting the shared no-op wherever no routine is given,
 * so callers need no null test after resetRoutines.
 */
#include "interface/routine_slots.h"

#include "interface/noop.h"

namespace qaw {

void resetRoutines(ProcBlock *proc) {
    for (VwRoutine &slot : proc->routineSlots) slot = noopRoutine();
}

}  // namespace qaw

extern "C" QAW_API void VwSetSoRtn(int32_t routineId, VwRoutine routine, ProcBlock *proc) {
    if (proc == nullptr) return;
    // Taken as signed 16 bits: 0xFFFF becomes -1 and is refused.
    const auto number = static_cast<std::int16_t>(routineId & 0xFFFF);
    if (number < 1 || number > qaw::kRoutineSlots) return;
    proc->routineSlots[qaw::slotOf(number)] = routine != nullptr ? routine : qaw::noopRoutine();
}
