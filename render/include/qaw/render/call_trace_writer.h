// The event trace: one JSON line per output-routine call, its number and its operands as
// the module passed them, e.g. {"routine":99,"args":[8,2,1,0]}. Any host can compare its
// own trace with it line by line. Streamed through a fixed buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "qaw/host/events.h"
#include "qaw/render/output.h"

namespace qaw::render {

class CallTraceWriter : public host::CallSink {
  public:
    explicit CallTraceWriter(Output &output);

    // Records the call and answers "go on" (0), so the whole document is replayed.
    std::int32_t call(const host::RoutineCall &call) override;
    void characters(std::span<const std::uint8_t> bytes) override;
    // Hands the pending lines on to the output.
    void finish();

  private:
    void put(const char *line, std::size_t size);

    Output &output_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace qaw::render
