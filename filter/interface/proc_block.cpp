#include "interface/proc_block.h"

#include <cstring>

extern "C" {

QAW_API ProcBlock *VwAllocProc(void) {
    qaw::BlockHandle handle = qaw::blockAlloc(sizeof(ProcBlock));
    if (handle == nullptr) return nullptr;
    auto *proc = static_cast<ProcBlock *>(handle);
    proc->allocHandle = handle;
    return proc;
}

QAW_API void VwFreeProc(ProcBlock *proc) {
    // A block an entry point is still reading stays: freeing it would pull it from under
    // that call when the output routine returns.
    if (proc == nullptr || proc->inCall != 0) return;
    if (proc->allocHandle != nullptr) qaw::blockFree(proc->allocHandle);
}

QAW_API void VwSetUser(uint32_t user1, uint32_t user2, ProcBlock *proc) {
    if (proc == nullptr) return;
    proc->user1 = user1;
    proc->user2 = user2;
}

QAW_API void VwGetData(void *destination, ProcBlock *proc) {
    if (destination == nullptr || proc == nullptr) return;
    std::memcpy(destination, proc, QAW_SAVE_DATA_SIZE);
}

QAW_API void VwSetData(const void *source, ProcBlock *proc) {
    // Inside a reading call the record number in the save record would change under the
    // call, which indexes its window by it.
    if (source == nullptr || proc == nullptr || proc->inCall != 0) return;
    std::memcpy(proc, source, QAW_SAVE_DATA_SIZE);
}

}  // extern "C"
