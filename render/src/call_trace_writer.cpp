#include "qaw/render/call_trace_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace qaw::render {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The longest line: a routine and four operands of ten digits each, and the newline.
constexpr std::size_t kLongestLine = 96;

using Line = std::array<char, kLongestLine>;

char *appendText(char *at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

template <typename Number>
char *appendNumber(char *at, Number value) {
    return std::to_chars(at, at + 16, value).ptr;
}

// The line with its newline; returns its size.
std::size_t formatLine(const host::RoutineCall &call, Line &line) {
    char *at = appendText(line.data(), R"({"routine":)");
    at = appendNumber(at, call.routine);
    at = appendText(at, R"(,"args":[)");
    for (std::uint8_t i = 0; i < call.operandCount && i < std::size(call.operands); ++i) {
        if (i != 0) *at++ = ',';
        at = appendNumber(at, call.operands[i]);
    }
    at = appendText(at, "]}\n");
    return static_cast<std::size_t>(at - line.data());
}

// The line of routine 1 for each byte, made once: a trace is mostly these. Each is copied
// as a whole slot, a fixed-size copy, and the cursor moves on by the line's own size.
constexpr std::size_t kSlot = 32;
struct CharacterLines {
    CharacterLines() {
        for (std::size_t byte = 0; byte < slots.size(); ++byte) {
            host::RoutineCall call;
            call.routine = QAW_ROUTINE_CHARACTER;
            call.operands[0] = static_cast<std::uint32_t>(byte);
            call.operandCount = 1;
            Line line{};
            const std::size_t size = formatLine(call, line);
            std::memcpy(slots[byte].data(), line.data(), size);
            sizes[byte] = static_cast<std::uint8_t>(size);
        }
    }
    std::array<std::array<char, kSlot>, 256> slots{};
    std::array<std::uint8_t, 256> sizes{};
};

const CharacterLines &characterLines() {
    static const CharacterLines table;
    return table;
}

}  // namespace

CallTraceWriter::CallTraceWriter(Output &output)
    : output_(output), buffer_(std::make_unique<char[]>(kBufferSize)) {}

void CallTraceWriter::put(const char *line, std::size_t size) {
    if (used_ + size > kBufferSize) {
        output_.write(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }
    std::memcpy(buffer_.get() + used_, line, size);
    used_ += size;
}

std::int32_t CallTraceWriter::call(const host::RoutineCall &call) {
    Line line{};
    put(line.data(), formatLine(call, line));
    return 0;
}

void CallTraceWriter::characters(std::span<const std::uint8_t> bytes) {
    const CharacterLines &table = characterLines();
    while (!bytes.empty()) {
        // As many lines as surely fit, each of them a whole slot.
        std::size_t fit = (kBufferSize - used_) / kSlot;
        if (fit == 0) {
            output_.write(std::string_view(buffer_.get(), used_));
            used_ = 0;
            fit = kBufferSize / kSlot;
        }
        const std::span<const std::uint8_t> part = bytes.first(std::min(fit, bytes.size()));
        char *at = buffer_.get() + used_;
        for (const std::uint8_t byte : part) {
            std::memcpy(at, table.slots[byte].data(), kSlot);
            at += table.sizes[byte];
        }
        used_ = static_cast<std::size_t>(at - buffer_.get());
        bytes = bytes.subspan(part.size());
    }
}

void CallTraceWriter::finish() {
    if (used_ != 0) output_.write(std::string_view(buffer_.get(), used_));
    used_ = 0;
    output_.flush();
}

}  // namespace qaw::render
