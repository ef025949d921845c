// A sink that writes every event down as a short line, so that a replay compares as a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qaw/filter.h"
#include "qaw/host/events.h"

namespace qaw::host::test {

class RecordingSink : public EventSink {
  public:
    // stopEvery: answer Stop at every n-th paragraph end (0: never).
    explicit RecordingSink(std::uint32_t stopEvery = 0) : stopEvery_(stopEvery) {}

    void characters(std::span<const std::uint8_t> bytes) override;
    void tab() override { events.emplace_back("tab"); }
    void pageBreak() override { events.emplace_back("page"); }
    ParagraphAnswer paragraphEnd() override;
    void endOfDocument() override { events.emplace_back("end"); }
    void sectionStart() override { events.emplace_back("section"); }
    void font(std::uint32_t number) override;
    void spacing(std::uint32_t twips) override;
    void attribute(Attribute which, bool on) override;
    void alignment(Alignment which) override;
    void indents(const Indents &value) override;

    // The text of every run, joined, with "\n" for each paragraph end.
    std::string text() const;

    std::vector<std::string> events;

  private:
    std::uint32_t stopEvery_;
    std::uint32_t paragraphs_ = 0;
};

// Keeps every raw call as "routine: operands".
class CallRecorder : public CallSink {
  public:
    std::int32_t call(const RoutineCall &call) override;
    std::vector<std::string> calls;
    std::int32_t breakAnswer = 0;  // what routine 5 with (1, 0) is answered
};

}  // namespace qaw::host::test
