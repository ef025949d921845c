// Marks a state block and its stream as inside a reading entry point, so that calls back into
// the module from an output routine that would pull either from under the running call can be
// refused.
#pragma once

#include "input/stream_block.h"
#include "interface/proc_block.h"

namespace qaw {

// Whether a reading call may start: the block is given, and neither it nor the stream (when
// the call reads one) is inside a call already.
inline bool mayEnter(const ProcBlock *proc, const StreamBlock *stream) {
    return proc != nullptr && proc->inCall == 0 && (stream == nullptr || stream->inCall == 0);
}

// Marks the block and the stream for its life; the caller has asked mayEnter. It holds the
// very pointers the call works with, so that it costs the replay no register.
class InCall {
  public:
    InCall(ProcBlock *proc, StreamBlock *stream) : proc_(proc), stream_(stream) {
        proc_->inCall = 1;
        if (stream_ != nullptr) stream_->inCall = 1;
    }
    ~InCall() {
        proc_->inCall = 0;
        if (stream_ != nullptr) stream_->inCall = 0;
    }
    InCall(const InCall &) = delete;
    InCall &operator=(const InCall &) = delete;

  private:
    ProcBlock *proc_;
    StreamBlock *stream_;
};

}  // namespace qaw
