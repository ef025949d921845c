// The output routines the module calls: C-linkage trampolines of exactly the module's forms.
// Each rebuilds its Document from the user words; nothing a sink throws leaves them.
#include <utility>

#include "document_state.h"
#include "qaw/host/user_words.h"

namespace qaw::host {

namespace {

using State = Document::State;

State &stateOf(std::uint32_t user1, std::uint32_t user2) {
    // Valid only while the State stays at the address installRoutines() split into these words.
    return *fromUserWords<State>(user1, user2);
}

// Runs a sink call unless an earlier one threw; keeps what it throws.
template <typename Call>
void guarded(State &state, Call &&call) {
    if (state.thrown) return;
    try {
        std::forward<Call>(call)();
    } catch (...) {
        // Kept for settle() to rethrow, since the exception must not unwind through the module's
        // own frames.
        state.thrown = std::current_exception();
    }
}

// Delivers one event other than a character, after the characters before it.
template <typename Deliver>
void deliver(State &state, Deliver &&event) {
    if (state.events == nullptr) return;
    guarded(state, [&] {
        // Inside the guard as well: if delivering the characters throws, the event after them is
        // skipped.
        state.flush();
        std::forward<Deliver>(event)(*state.events);
    });
}

std::int32_t passCall(State &state, std::int32_t routine,
                      std::initializer_list<std::uint32_t> ops) {
    // Callers have checked that state.calls is set; it is used here without a test.
    RoutineCall call;
    call.routine = routine;
    for (std::uint32_t operand : ops) call.operands[call.operandCount++] = operand;
    // Stays 0 when the call is skipped or throws, which onBreak() does not take for a stop; it
    // looks at thrown separately.
    std::int32_t answer = 0;
    guarded(state, [&] {
        state.flush();  // the characters before this call
        answer = state.calls->call(call);
    });
    return answer;
}

// Filters the values onFormat() casts to Attribute, so that an event sink is not handed one
// outside this list.
bool knownAttribute(std::uint32_t value) {
    switch (value) {
        case QAW_ATTRIBUTE_BOLD:
        case QAW_ATTRIBUTE_UNDERLINE:
        case QAW_ATTRIBUTE_ITALIC:
        case QAW_ATTRIBUTE_SUPERSCRIPT:
        case QAW_ATTRIBUTE_SUBSCRIPT:
        case QAW_ATTRIBUTE_STRIKE:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" {

// Everything but the common case of a character joining the batch.
static void __attribute__((noinline)) onCharacterOtherwise(State &state, std::uint16_t character) {
    // A call sink is shown each call as made: a value no byte has is passed on alone.
    if (state.calls != nullptr && character > 0xFF) {
        // For example 0x2019 does not fit the byte batch. passCall() flushes first, so it still
        // arrives after the characters before it.
        passCall(state, QAW_ROUTINE_CHARACTER, {character});
        return;
    }
    // After a sink threw, nothing more is delivered.
    if (!state.batching || state.thrown) return;
    // The batch is emptied when the next character needs room: number 4097 sends out the first
    // 4096 and is then stored at index 0.
    if (state.batched == State::kBatch) {
        guarded(state, [&] { state.flush(); });
        // A failed flush leaves batched at 4096, so storing now would write past the end of the
        // array.
        if (state.thrown) return;
    }
    state.characters[state.batched++] = static_cast<std::uint8_t>(character);
}

// Called for every character of the document: the common case stays a leaf.
static void onCharacter(std::uint16_t character, std::uint32_t user1, std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    // The four conditions are what the plain store needs: a sink, room in the array, a value that
    // fits a byte, and no pending exception. If one fails, the slower function sorts out which.
    if (state.batching && state.batched < State::kBatch && character <= 0xFF && !state.thrown)
        [[likely]] {
        state.characters[state.batched++] = static_cast<std::uint8_t>(character);
        return;
    }
    onCharacterOtherwise(state, character);
}

static void onSpecial(std::uint32_t a, std::uint32_t user1, std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    // Here and in the routines below, a call sink gets the raw operands and the event translation
    // is not run.
    if (state.calls != nullptr) {
        passCall(state, QAW_ROUTINE_SPECIAL, {a});
        return;
    }
    deliver(state, [a](EventSink &sink) {
        // Other values produce no event, though deliver() has already flushed the characters by
        // then.
        if (a == QAW_SPECIAL_TAB) sink.tab();
        if (a == QAW_SPECIAL_PAGE_BREAK) sink.pageBreak();
    });
}

static std::int32_t onBreak(std::uint32_t a, std::uint32_t b, std::uint32_t user1,
                            std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    bool stop = false;
    if (state.calls != nullptr) {
        const std::int32_t answer = passCall(state, QAW_ROUTINE_BREAK, {a, b});
        // Only the low 16 bits of the answer are compared, and a stop counts only at a paragraph
        // end; for other breaks the sink's answer has no effect.
        stop = a == QAW_BREAK_PARAGRAPH && (answer & 0xFFFF) == QAW_BREAK_ANSWER_STOP;
    } else if (a == QAW_BREAK_PARAGRAPH) {
        deliver(state,
                [&stop](EventSink &sink) { stop = sink.paragraphEnd() == ParagraphAnswer::Stop; });
    } else if (a == QAW_BREAK_END) {
        deliver(state, [](EventSink &sink) { sink.endOfDocument(); });
    }
    // Recorded even without a sink or after one threw, because readOnce() reports a document as
    // ended only if this flag is set.
    if (a == QAW_BREAK_END) state.ended = true;
    // A sink that threw ends the replay at this paragraph end.
    if (a == QAW_BREAK_PARAGRAPH && state.thrown) stop = true;
    // The return value tells the module to stop; the flag tells readOnce() that it was a stop and
    // not a failure.
    if (stop) state.stopped = true;
    return stop ? QAW_BREAK_ANSWER_STOP : 0;
}

static void onSection(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t user1,
                      std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    if (state.calls != nullptr) {
        passCall(state, QAW_ROUTINE_SECTION, {a, b, c});
        return;
    }
    deliver(state, [](EventSink &sink) { sink.sectionStart(); });
}

static void onFont(std::uint32_t a, std::uint32_t user1, std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    if (state.calls != nullptr) {
        passCall(state, QAW_ROUTINE_FONT, {a});
        return;
    }
    deliver(state, [a](EventSink &sink) { sink.font(a); });
}

static void onSpacing(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                      std::uint32_t user1, std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    if (state.calls != nullptr) {
        passCall(state, QAW_ROUTINE_SPACING, {a, b, c, d});
        return;
    }
    // Returning before deliver() leaves the batch untouched, so ignored spacing does not split a
    // run of characters.
    if (a != QAW_SPACING_LINE) return;
    deliver(state, [b](EventSink &sink) { sink.spacing(b); });
}

static void onFormat(std::uint32_t request, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                     std::uint32_t user1, std::uint32_t user2) {
    State &state = stateOf(user1, user2);
    if (state.calls != nullptr) {
        passCall(state, QAW_ROUTINE_FORMAT, {request, a, b, c});
        return;
    }
    // Requests and values outside these ranges are dropped for event sinks without a flush; the
    // checks also keep the enum casts to listed values.
    if (request == QAW_REQUEST_ATTRIBUTE && knownAttribute(a)) {
        deliver(state, [a, b](EventSink &sink) { sink.attribute(Attribute(a), b != 0); });
    } else if (request == QAW_REQUEST_ALIGNMENT && a >= QAW_ALIGN_LEFT && a <= QAW_ALIGN_CENTER) {
        deliver(state, [a](EventSink &sink) { sink.alignment(Alignment(a)); });
    } else if (request == QAW_REQUEST_INDENTS) {
        // Indents may be negative but arrive as unsigned words: 0xFFFFFF4C becomes -180.
        const Indents indents{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                              static_cast<std::int32_t>(c)};
        deliver(state, [&indents](EventSink &sink) { sink.indents(indents); });
    }
}

}  // extern "C"

void installRoutines(State &state) {
    const ModuleApi &api = state.api;
    // The address of the State is split over two words, which stateOf() joins again in each
    // routine; setUser has to run again if the State or proc changes.
    const UserWords words = toUserWords(&state);
    api.setUser(words.user1, words.user2, state.proc);
    // The cast to VwRoutine discards the signature. The static_cast in each call below is the
    // check on it: a routine whose parameters differ from the form named there does not compile.
    const auto install = [&](std::int32_t number, auto *routine) {
        api.setSoRtn(number, reinterpret_cast<VwRoutine>(routine), state.proc);
    };
    install(QAW_ROUTINE_CHARACTER, static_cast<QawRoutine1>(onCharacter));
    install(QAW_ROUTINE_SPECIAL, static_cast<QawRoutine2>(onSpecial));
    install(QAW_ROUTINE_BREAK, static_cast<QawRoutine5>(onBreak));
    install(QAW_ROUTINE_SECTION, static_cast<QawRoutine18>(onSection));
    install(QAW_ROUTINE_FONT, static_cast<QawRoutine2>(onFont));
    install(QAW_ROUTINE_SPACING, static_cast<QawRoutine99>(onSpacing));
    install(QAW_ROUTINE_FORMAT, static_cast<QawRoutine99>(onFormat));
}

}  // namespace qaw::host
