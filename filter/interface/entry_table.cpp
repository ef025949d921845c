#include <cstdint>

#include "qaw/filter.h"

extern "C" {

QAW_API void VwDoSpecial(void) {}

// The five names are one routine, so hosts see one address.
QAW_API void VwGetSectionData(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwSetSectionData(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwStreamClose(void) __attribute__((alias("VwDoSpecial")));
QAW_API void VwStreamReadRecord(void) __attribute__((alias("VwDoSpecial")));

QAW_API void VwGetRtns(VwRoutine *table, uint32_t version) {
    const auto v = static_cast<std::uint16_t>(version & 0xFFFFu);
    table[0] = reinterpret_cast<VwRoutine>(&VwStreamOpen);
    table[1] = reinterpret_cast<VwRoutine>(&VwStreamSection);
    table[2] = reinterpret_cast<VwRoutine>(&VwStreamRead);
    table[3] = reinterpret_cast<VwRoutine>(&VwStreamTell);
    table[4] = reinterpret_cast<VwRoutine>(&VwStreamSeek);
    table[5] = reinterpret_cast<VwRoutine>(&VwGetInfo);
    table[6] = reinterpret_cast<VwRoutine>(&VwGetData);
    table[7] = reinterpret_cast<VwRoutine>(&VwSetData);
    table[8] = reinterpret_cast<VwRoutine>(&VwLocalUp);
    table[9] = reinterpret_cast<VwRoutine>(&VwLocalDown);
    table[10] = reinterpret_cast<VwRoutine>(&VwAllocProc);
    table[11] = reinterpret_cast<VwRoutine>(&VwFreeProc);
    table[12] = reinterpret_cast<VwRoutine>(&VwSetUser);
    table[13] = reinterpret_cast<VwRoutine>(&VwSetSoRtn);
    table[14] = &VwDoSpecial;
    table[15] = nullptr;
    table[16] = nullptr;
    table[17] = &VwDoSpecial;
    if (v >= 19) table[18] = &VwDoSpecial;
    if (v >= 22) {
        table[19] = nullptr;
        table[20] = nullptr;
        table[21] = nullptr;
    }
}

}  // extern "C"
