/*
 * Drives a loaded module through one document: open() obtains the module's two blocks, installs
 * the routines and opens the stream, and a read then runs the module until a routine records a
 * stop or the end. The routines run inside those module calls and leave what they saw in State:
 * batched characters, the stopped and ended flags, and an exception from a sink. settle() has to
 * follow such calls to deliver the rest and rethrow. The place taken after a read is where a
 * stopped document resumes.
 */
#include "qaw/host/document.h"

#include <utility>

#include "document_state.h"
#include "open_info.h"
#include "qaw/file_layout.h"
#include "qaw/host_records.h"

namespace qaw::host {

// api refers into the Loaded object, so module has to be initialised first; its share of the
// ownership keeps that table alive as long as the State.
Document::State::State(std::shared_ptr<const Module::Loaded> loadedModule, HostFile &hostFile)
    : module(std::move(loadedModule)), api(module->api), file(hostFile) {}

Document::State::~State() {
    // Either block may be null here, because open() can give up after allocating neither or just
    // proc.
    if (stream != nullptr) {
        HostFile *back = nullptr;
        api.localDown(stream, &back);
    }
    if (proc != nullptr) api.freeProc(proc);
}

void Document::State::flush() {
    if (batched == 0) return;
    // Should the sink throw, the run stays behind unseen: nothing is delivered after a throw,
    // and settle() drops it.
    const std::span<const std::uint8_t> run(characters.data(), batched);
    if (events != nullptr) events->characters(run);
    if (calls != nullptr) calls->characters(run);
    batched = 0;
}

void Document::State::settle() {
    if (!thrown) {
        try {
            flush();
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    batched = 0;
    // Emptying thrown before the rethrow lets the next module call deliver again; a leftover
    // exception would mute every routine.
    if (thrown) std::rethrow_exception(std::exchange(thrown, nullptr));
}

namespace {

using State = Document::State;

// Position and save data are taken together because readFrom() puts both back as a pair.
void takePlace(State &state) {
    state.api.streamTell(state.stream, &state.place.position);
    state.api.getData(state.place.save.data(), state.proc);
}

ReadResult readOnce(State &state) {
    state.stopped = false;
    state.ended = false;
    const std::int16_t status = state.api.streamRead(state.stream, state.proc);
    ReadResult result = ReadResult::Failed;
    // A return of 0 that saw neither a stop nor the end would leave the document unfinished
    // without saying so; it counts as a failure too.
    if (status == QAW_STATUS_OK && state.ended) {
        result = ReadResult::Ended;
    } else if (status == QAW_STATUS_OK && state.stopped) {
        result = ReadResult::Stopped;
    }
    // Place and seekFirst are set before settle(), which may throw. If a sink threw and the module
    // stopped at the next paragraph end, the caller sees the exception, yet a later read() still
    // knows where to resume.
    if (status == QAW_STATUS_OK) takePlace(state);
    state.seekFirst = result == ReadResult::Stopped;
    state.settle();
    return result;
}

Error outOfMemory(const char *what) {
    return Error{
        ErrorCode::OutOfMemory, std::string("no memory for the document's ") + what, {}, {}};
}

}  // namespace

Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;
Document::~Document() = default;

Result<Document> Document::open(const Module &module, HostFile &file, Sink sink) {
    // The State lives on the heap because installRoutines() gives the module its address; moving
    // the Document moves the pointer and leaves that address valid.
    auto state = std::make_unique<State>(module.loaded_, file);
    const ModuleApi &api = state->api;
    state->proc = api.allocProc();
    if (state->proc == nullptr) return outOfMemory("state block");
    api.localUp(&file, &state->stream, state->proc);
    if (state->stream == nullptr) return outOfMemory("stream block");
    installRoutines(*state);
    state->attach(sink);

    std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> record{};
    const std::int16_t status = api.streamOpen(state->stream, 0, 0, record.data(), state->proc);
    state->openInfo = parseOpenInfo(record);
    // Settling before the status check makes a sink's exception win over the NotADocument error.
    state->settle();
    if (status != QAW_STATUS_OK) {
        return Error{ErrorCode::NotADocument, QAW_NOT_A_DOCUMENT, {}, {}};
    }
    api.streamSection(state->stream, state->proc);
    takePlace(*state);
    state->settle();
    return Document(std::move(state));
}

void Document::setSink(Sink sink) {
    // Characters already batched belong to the old sink, so they go out before the switch.
    state_->flush();
    state_->attach(sink);
}

ReadResult Document::read() {
    if (state_->stream == nullptr) return ReadResult::Failed;
    if (state_->seekFirst) return readFrom(state_->place);
    return readOnce(*state_);
}

ReadResult Document::readFrom(const Place &place) {
    State &state = *state_;
    if (state.stream == nullptr) return ReadResult::Failed;
    // Works on a copy: place is const, and read() passes the State's own place, which readOnce()
    // overwrites.
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save = place.save;
    qawSetResumePosition(save.data(), place.position);
    // streamSeek gets no position argument, so the position is written into the save data and
    // handed over first.
    state.api.setData(save.data(), state.proc);
    state.stopped = false;
    const std::int16_t status = state.api.streamSeek(state.stream, state.proc);
    if (status != QAW_STATUS_OK) {
        state.settle();
        return ReadResult::Failed;
    }
    state.seekFirst = false;
    return readOnce(state);
}

const Place &Document::place() const {
    return state_->place;
}

Result<void> Document::reattach() {
    State &state = *state_;
    if (state.stream != nullptr) {
        HostFile *back = nullptr;
        state.api.localDown(state.stream, &back);
        // Cleared so that the released block can't be released again by the destructor if no new
        // one is obtained.
        state.stream = nullptr;
    }
    state.api.localUp(&state.file, &state.stream, state.proc);
    installRoutines(state);
    if (state.stream == nullptr) return outOfMemory("stream block");
    // The new stream block has not been positioned yet, so the next read() goes through readFrom()
    // with the last place.
    state.seekFirst = true;
    return {};
}

const OpenInfo &Document::openInfo() const {
    return state_->openInfo;
}
HostFile &Document::file() const {
    return state_->file;
}

}  // namespace qaw::host
