/*
 * Turns what a replay delivers into plain strings that a test can compare with an expected list.
 * The callbacks of RecordingSink append to events in the order of arrival, and text() later
 * rebuilds the document's text from those same lines. CallRecorder does the like one level lower,
 * for raw calls, and lets the test choose the answer to a paragraph break.
 */
#include "support/recording_sink.h"

namespace qaw::host::test {

namespace {

const char *attributeName(Attribute which) {
    switch (which) {
        case Attribute::Bold:
            return "bold";
        case Attribute::Underline:
            return "underline";
        case Attribute::Italic:
            return "italic";
        case Attribute::Superscript:
            return "superscript";
        case Attribute::Subscript:
            return "subscript";
        case Attribute::Strike:
            return "strike";
    }
    return "?";
}

}  // namespace

// The bytes follow the prefix unconverted, and an empty run still leaves the event "text ".
void RecordingSink::characters(std::span<const std::uint8_t> bytes) {
    events.push_back("text " + std::string(bytes.begin(), bytes.end()));
}

ParagraphAnswer RecordingSink::paragraphEnd() {
    events.emplace_back("para");
    ++paragraphs_;
    // Testing for zero first keeps the remainder from dividing by zero. With stopEvery_ at 2,
    // paragraph ends 2, 4 and 6 answer Stop and those between answer Continue.
    return stopEvery_ != 0 && paragraphs_ % stopEvery_ == 0 ? ParagraphAnswer::Stop
                                                            : ParagraphAnswer::Continue;
}

void RecordingSink::font(std::uint32_t number) {
    events.push_back("font " + std::to_string(number));
}

void RecordingSink::spacing(std::uint32_t twips) {
    events.push_back("spacing " + std::to_string(twips));
}

void RecordingSink::attribute(Attribute which, bool on) {
    events.push_back(std::string(attributeName(which)) + (on ? " on" : " off"));
}

void RecordingSink::alignment(Alignment which) {
    const char *name = which == Alignment::Left    ? "left"
                       : which == Alignment::Right ? "right"
                                                   : "center";
    events.push_back(std::string("align ") + name);
}

void RecordingSink::indents(const Indents &value) {
    events.push_back("indents " + std::to_string(value.left) + " " + std::to_string(value.right) +
                     " " + std::to_string(value.first));
}

std::string RecordingSink::text() const {
    std::string all;
    for (const std::string &event : events) {
        // Five is the length of the prefix with its blank, so "text ab" gives "ab". A run that
        // reads "para" is stored as "text para" and is not mistaken for a paragraph end.
        if (event.rfind("text ", 0) == 0) all += event.substr(5);
        if (event == "para") all += '\n';
    }
    return all;
}

std::int32_t CallRecorder::call(const RoutineCall &call) {
    std::string line = std::to_string(call.routine) + ":";
    // Operands past operandCount are left out: routine 5 with 1 and 0 gives "5: 1 0", and a call
    // without operands gives "5:".
    for (std::uint8_t i = 0; i < call.operandCount; ++i) {
        line += " " + std::to_string(call.operands[i]);
    }
    calls.push_back(line);
    const bool paragraphEnd =
        call.routine == QAW_ROUTINE_BREAK && call.operands[0] == QAW_BREAK_PARAGRAPH;
    return paragraphEnd ? breakAnswer : 0;
}

}  // namespace qaw::host::test
