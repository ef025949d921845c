// Marks a state block and its stream as inside a reading entry point, so that calls back into
// the module from an output routine that would pull either from under the running call can be
// refused.
#pragma once

#include "input/stream_block.h"
#include "interface/proc_block.h"

namespace qaw {

// entered() is false for a NULL block, and for a block or stream already inside a call; the
// flags are cleared when the guard goes.
class CallGuard {
  public:
    CallGuard(ProcBlock *proc, StreamBlock *stream)
        : entered_(proc != nullptr && proc->inCall == 0 &&
                   (stream == nullptr || stream->inCall == 0)),
          proc_(entered_ ? proc : nullptr),
          stream_(entered_ ? stream : nullptr) {
        if (proc_ != nullptr) proc_->inCall = 1;
        if (stream_ != nullptr) stream_->inCall = 1;
    }
    ~CallGuard() {
        if (proc_ != nullptr) proc_->inCall = 0;
        if (stream_ != nullptr) stream_->inCall = 0;
    }
    CallGuard(const CallGuard &) = delete;
    CallGuard &operator=(const CallGuard &) = delete;
    bool entered() const { return entered_; }

  private:
    bool entered_;
    ProcBlock *proc_;
    StreamBlock *stream_;
};

}  // namespace qaw
