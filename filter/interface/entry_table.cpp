/*
 * Hands the host the module's entry points through a table and supplies the no-op that stands in
 * for the unused ones. VwGetRtns writes the addresses by fixed index, and the version passed in
 * decides whether the last entries are written at all. The no-op doubles as the default output
 * routine, where its address also serves as a marker.
 */
#include <cstdint>

#include "qaw/filter.h"

extern "C" {

// callBreak compares a slot with this address and skips the call, since a void routine leaves no
// answer to read.
QAW_API void VwDoSpecial(void) {}

// The five names are one routine, so hosts see one address.
QAW_API void VwGetSectionData(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwSetSectionData(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwStreamClose(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwStreamReadRecord(void) __attribute__((alias("VwDoSpecial")));

QAW_API void VwGetRtns(VwRoutine *table, uint32_t version) {
    if (table == nullptr) return;
    // Only the low 16 bits count: 0x00010013 is taken as 0x0013.
    const auto v = static_cast<std::uint16_t>(version & 0xFFFFu);
    table[QAW_ENTRY_STREAM_OPEN] = reinterpret_cast<VwRoutine>(&VwStreamOpen);
    table[QAW_ENTRY_STREAM_SECTION] = reinterpret_cast<VwRoutine>(&VwStreamSection);
    table[QAW_ENTRY_STREAM_READ] = reinterpret_cast<VwRoutine>(&VwStreamRead);
    table[QAW_ENTRY_STREAM_TELL] = reinterpret_cast<VwRoutine>(&VwStreamTell);
    table[QAW_ENTRY_STREAM_SEEK] = reinterpret_cast<VwRoutine>(&VwStreamSeek);
    table[QAW_ENTRY_GET_INFO] = reinterpret_cast<VwRoutine>(&VwGetInfo);
    table[QAW_ENTRY_GET_DATA] = reinterpret_cast<VwRoutine>(&VwGetData);
    table[QAW_ENTRY_SET_DATA] = reinterpret_cast<VwRoutine>(&VwSetData);
    table[QAW_ENTRY_LOCAL_UP] = reinterpret_cast<VwRoutine>(&VwLocalUp);
    table[QAW_ENTRY_LOCAL_DOWN] = reinterpret_cast<VwRoutine>(&VwLocalDown);
    table[QAW_ENTRY_ALLOC_PROC] = reinterpret_cast<VwRoutine>(&VwAllocProc);
    table[QAW_ENTRY_FREE_PROC] = reinterpret_cast<VwRoutine>(&VwFreeProc);
    table[QAW_ENTRY_SET_USER] = reinterpret_cast<VwRoutine>(&VwSetUser);
    table[QAW_ENTRY_SET_SO_RTN] = reinterpret_cast<VwRoutine>(&VwSetSoRtn);
    table[QAW_ENTRY_NOOP_15] = &VwDoSpecial;
    table[QAW_ENTRY_NULL_16] = nullptr;
    table[QAW_ENTRY_NULL_17] = nullptr;
    table[QAW_ENTRY_NOOP_18] = &VwDoSpecial;
    // The table comes without a length, so the version is what keeps these writes inside a shorter
    // table.
    if (v >= QAW_ENTRIES_FROM_19) table[QAW_ENTRY_NOOP_19] = &VwDoSpecial;
    if (v >= QAW_ENTRIES_FROM_22) {
        table[QAW_ENTRY_NULL_20] = nullptr;
        table[QAW_ENTRY_NULL_21] = nullptr;
        table[QAW_ENTRY_NULL_22] = nullptr;
    }
}

}  // extern "C"
