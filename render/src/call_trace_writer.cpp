#include "qaw/render/call_trace_writer.h"

#include <array>
#include <charconv>

namespace qaw::render {
namespace {

constexpr std::size_t kSpillSize = 16 * 1024;

template <typename Number>
void appendNumber(std::string &out, Number value) {
    std::array<char, 16> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

void appendLine(std::string &out, const host::RoutineCall &call) {
    out += R"({"routine":)";
    appendNumber(out, call.routine);
    out += R"(,"args":[)";
    for (std::uint8_t i = 0; i < call.operandCount && i < std::size(call.operands); ++i) {
        if (i != 0) out += ',';
        appendNumber(out, call.operands[i]);
    }
    out += "]}";
}

}  // namespace

std::string traceLine(const host::RoutineCall &call) {
    std::string line;
    appendLine(line, call);
    return line;
}

std::int32_t CallTraceWriter::call(const host::RoutineCall &call) {
    appendLine(pending_, call);
    pending_ += '\n';
    if (pending_.size() >= kSpillSize) {
        output_.write(pending_);
        pending_.clear();
    }
    return 0;
}

void CallTraceWriter::finish() {
    if (!pending_.empty()) output_.write(pending_);
    pending_.clear();
    output_.flush();
}

}  // namespace qaw::render
