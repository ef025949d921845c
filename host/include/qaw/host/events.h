// Typed events a Document delivers to its sink, in the project's host conventions.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/filter.h"

namespace qaw::host {

using qaw::Attribute;

enum class Alignment : std::uint8_t {
    Left = QAW_ALIGN_LEFT,
    Right = QAW_ALIGN_RIGHT,
    Center = QAW_ALIGN_CENTER
};

// Paragraph indents in twips (columns x QAW_TWIPS_PER_COLUMN), as request 13 sends them.
struct Indents {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t first = 0;
    friend bool operator==(const Indents &, const Indents &) = default;
};

enum class ParagraphAnswer : std::uint8_t { Continue, Stop };

// One output-routine call as the module made it: its number and its operands before the
// two user words (routine 1's character is operand 0).
struct RoutineCall {
    std::int32_t routine = 0;
    std::uint32_t operands[4] = {0, 0, 0, 0};
    std::uint8_t operandCount = 0;
};

// Receives a document's replay. Characters arrive batched: consecutive routine-1 bytes are
// delivered as one run, in the document's 8-bit code page, before any other event.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void characters(std::span<const std::uint8_t> bytes) { (void)bytes; }
    virtual void tab() {}
    virtual void pageBreak() {}
    virtual ParagraphAnswer paragraphEnd() { return ParagraphAnswer::Continue; }
    virtual void endOfDocument() {}
    virtual void sectionStart() {}
    virtual void font(std::uint32_t number) { (void)number; }
    virtual void spacing(std::uint32_t twips) { (void)twips; }
    virtual void attribute(Attribute which, bool on) { (void)which, (void)on; }
    virtual void alignment(Alignment which) { (void)which; }
    virtual void indents(const Indents &value) { (void)value; }
};

// Receives every output-routine call exactly as made, in order, for traces. Its answer to a
// routine-5 call is handed back to the module. Consecutive routine-1 calls of byte values
// arrive as one run, so that a sink need not be called once per character.
class CallSink {
  public:
    virtual ~CallSink() = default;
    virtual std::int32_t call(const RoutineCall &call) = 0;
    // The run's routine-1 calls, each byte its character; by default one call() each.
    virtual void characters(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            RoutineCall one;
            one.routine = QAW_ROUTINE_CHARACTER;
            one.operands[0] = byte;
            one.operandCount = 1;
            (void)call(one);
        }
    }
};

}  // namespace qaw::host
