// Keeping and returning to a place, and the section start.
#include <cstdint>

#include "input/stream_block.h"
#include "interface/output_calls.h"
#include "reader/call_guard.h"
#include "reader/reader.h"

extern "C" {

QAW_API int16_t VwStreamTell(StreamBlock *stream, uint32_t *outPosition) {
    if (stream == nullptr || outPosition == nullptr) return -1;
    *outPosition = qaw::streamTell(stream);
    return 0;
}

QAW_API int16_t VwStreamSeek(StreamBlock *stream, ProcBlock *proc) {
    if (stream == nullptr || !qaw::mayEnter(proc, stream)) return -1;
    const qaw::InCall inCall(proc, stream);
    proc->stream = stream;
    proc->placeLost = 1;  // the restored save record is no place until it is taken
    // A negative record would be positioned as record 0 while keeping a number no read can
    // use: refuse it.
    if (proc->recordIndex < 0) return -1;
    // The attribute state of the kept place survives the record's set-up.
    const std::uint8_t keptAttributes = proc->attributeBits;
    if (qaw::gotoRecord(proc->recordIndex, proc) != 0) return -1;
    proc->attributeBits = keptAttributes;
    qaw::streamSeek(stream, proc->resumePosition, qaw::kOriginStart);
    proc->placeLost = 0;
    return 0;
}

QAW_API int16_t VwStreamSection(StreamBlock * /*stream*/, ProcBlock *proc) {
    if (!qaw::mayEnter(proc, nullptr)) return -1;
    const qaw::InCall inCall(proc, nullptr);
    qaw::callSection(proc);
    return 0;
}

}  // extern "C"
