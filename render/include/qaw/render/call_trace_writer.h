// The event trace: one JSON line per output-routine call, its number and its operands as
// the module passed them, e.g. {"routine":99,"args":[8,2,1,0]}. Any host can compare its
// own trace with it line by line. Streamed: only the pending lines are held.
#pragma once

#include <cstdint>
#include <string>

#include "qaw/host/events.h"
#include "qaw/render/output.h"

namespace qaw::render {

class CallTraceWriter : public host::CallSink {
  public:
    explicit CallTraceWriter(Output &output) : output_(output) {}

    // Records the call and answers "go on" (0), so the whole document is replayed.
    std::int32_t call(const host::RoutineCall &call) override;
    // Hands the pending lines on to the output.
    void finish();

  private:
    Output &output_;
    std::string pending_;
};

// One call as its trace line, without the newline.
std::string traceLine(const host::RoutineCall &call);

}  // namespace qaw::render
