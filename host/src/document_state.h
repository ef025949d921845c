// The inside of a Document: its two blocks, its sink and the characters not yet delivered.
// The routine trampolines reach it through the two user words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "module_loaded.h"
#include "qaw/host/document.h"

namespace qaw::host {

struct Document::State {
    State(std::shared_ptr<const Module::Loaded> loadedModule, HostFile &hostFile);
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State();  // VwLocalDown, then VwFreeProc

    // Hands the batched characters to the sink.
    void flush();
    // Later calls go to sink.
    void attach(Sink sink) {
        events = sink.events();
        calls = sink.calls();
        batching = events != nullptr || calls != nullptr;
    }
    // After the module returned: flush, and rethrow what a sink threw meanwhile.
    void settle();

    std::shared_ptr<const Module::Loaded> module;
    const ModuleApi &api;
    HostFile &file;
    ProcBlock *proc = nullptr;
    StreamBlock *stream = nullptr;

    EventSink *events = nullptr;
    CallSink *calls = nullptr;
    bool batching = false;  // there is a sink: characters are batched for it
    // Routine-1 bytes since the last other event, handed on when the batch is full, so the
    // memory a replay needs does not grow with the document.
    static constexpr std::size_t kBatch = 4096;
    std::array<std::uint8_t, kBatch> characters{};
    std::size_t batched = 0;
    std::exception_ptr thrown;  // what a sink threw, kept until the module returns

    // What the current module call saw.
    bool stopped = false;
    bool ended = false;

    Place place;
    bool seekFirst = false;  // the last read stopped: the next one goes back to `place`
    OpenInfo openInfo;
};

// Gives the module the user words of state and installs every routine it calls.
void installRoutines(Document::State &state);

}  // namespace qaw::host
