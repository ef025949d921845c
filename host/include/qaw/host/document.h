// One open document: the module's state block and stream block, owned and released in the
// right order, with the host's routines installed and the replay delivered to a sink.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "qaw/filter.h"
#include "qaw/host/events.h"
#include "qaw/host/module.h"
#include "qaw/host/result.h"

namespace qaw::host {

// A point the replay can go back to: the save record and the position, taken together.
struct Place {
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save{};
    std::uint32_t position = 0;
    friend bool operator==(const Place &, const Place &) = default;
};

enum class ReadResult : std::uint8_t {
    Stopped,  // the sink answered Stop at a paragraph end
    Ended,    // the end of the document was reached
    Failed,   // the module returned -1: the document is damaged (or its place was refused)
};

// The record VwStreamOpen fills.
struct OpenInfo {
    std::uint32_t fileType = 0;  // QAW_FILE_TYPE_CODE
    std::uint32_t flags = 0;
    std::string name;  // "Q&A Write"
};

// Where a document's replay goes: typed events, raw calls, or nowhere.
class Sink {
  public:
    Sink() = default;
    Sink(EventSink &events) : events_(&events) {}  // NOLINT(google-explicit-constructor)
    Sink(CallSink &calls) : calls_(&calls) {}      // NOLINT(google-explicit-constructor)
    EventSink *events() const { return events_; }
    CallSink *calls() const { return calls_; }

  private:
    EventSink *events_ = nullptr;
    CallSink *calls_ = nullptr;
};

// A Document is used by one thread at a time; documents on different threads share nothing.
// The host file must outlive the Document. An exception thrown by a sink never passes
// through the module: the trampoline keeps it, drops the calls that follow, answers Stop
// at the next paragraph end, and the Document call that drove the module rethrows it once
// the module has returned.
class Document {
  public:
    // Allocates the blocks over file, installs the routines, opens the document and
    // announces its section; the events of the open go to sink. The file is read from
    // position 0. NotADocument when the module refuses the file.
    static Result<Document> open(const Module &module, HostFile &file, Sink sink = {});

    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;
    ~Document();  // VwLocalDown, then VwFreeProc

    // Later calls go to sink (taking effect at once, also between reads).
    void setSink(Sink sink);

    // Replays on from where the last call left off. After a stop the place taken there is
    // sought first, since a stop inside a record cannot be read on directly.
    ReadResult read();
    ReadResult read(Sink sink) {
        setSink(sink);
        return read();
    }
    // Goes back to place (VwSetData, VwStreamSeek) and replays from there. Failed when the
    // module refuses the place.
    ReadResult readFrom(const Place &place);

    // The place where the last open or read left off (at a stop: the next paragraph).
    const Place &place() const;
    // Releases the stream block and makes a new one over the same file (VwLocalDown,
    // VwLocalUp, routines reinstalled); the next read goes back to place() first.
    Result<void> reattach();

    const OpenInfo &openInfo() const;
    HostFile &file() const;

    struct State;  // blocks, sink and the batch of characters; reached from the trampolines

  private:
    explicit Document(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace qaw::host
