/*
 * Keeps each call made to the installed output routines as a routine number with its arguments, so
 * a test can compare whole traces. Recorder::install hands over the recorder's own address as two
 * 32-bit user words and registers the r functions. Each of these rebuilds the address with
 * Recorder::from and appends to calls, leaving the user words out. The shorthand builders make
 * equal Call values for expected traces, and text() reduces a trace to its characters and line
 * breaks.
 */
#include "recorder.h"

namespace qaw::test {

namespace {

void r1(std::uint16_t c, std::uint32_t u1, std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({1, {c}});
}
void r2(std::uint32_t a, std::uint32_t u1, std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({2, {a}});
}
// Only a first argument of 1 takes a paragraph number and asks answer for the return value, so the
// first such call passes 0 and the second 1. Other values, such as the 2 of documentEnd(), are
// recorded and return 0. The number advances even when no answer is set.
std::int32_t r5(std::uint32_t a, std::uint32_t b, std::uint32_t u1, std::uint32_t u2) {
    Recorder *r = Recorder::from(u1, u2);
    r->calls.push_back({5, {a, b}});
    if (a != 1) return 0;
    const int n = r->paragraphs++;
    return r->answer ? r->answer(n) : 0;
}
void r18(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t u1, std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({18, {a, b, c}});
}
void r31(std::uint32_t a, std::uint32_t u1, std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({31, {a}});
}
void r33(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t u1,
         std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({33, {a, b, c, d}});
}
void r99(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t u1,
         std::uint32_t u2) {
    Recorder::from(u1, u2)->calls.push_back({99, {a, b, c, d}});
}

template <typename F>
VwRoutine routine(F f) {
    return reinterpret_cast<VwRoutine>(f);
}

}  // namespace

std::ostream &operator<<(std::ostream &out, const Call &call) {
    out << call.routine << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        // The signed cast prints a wrapped negative argument readably: 0xFFFFFFFF comes out as -1.
        out << (i ? "," : "") << static_cast<std::int32_t>(call.args[i]);
    }
    return out << ")";
}

Call chr(char c) {
    // Going through uint8_t keeps '\x84' at 132. Where char is signed, a direct widening would
    // give 0xFFFFFF84, which the 16-bit argument of r1 can't produce.
    return {1, {static_cast<std::uint8_t>(c)}};
}
Call attr(int attribute, bool on) {
    return {99, {8, static_cast<std::uint32_t>(attribute), on ? 1u : 0u, 0}};
}
Call align(int alignment) {
    return {99, {12, static_cast<std::uint32_t>(alignment), 0, 0}};
}
Call indents(int left, int right, int first) {
    return {99,
            {13, static_cast<std::uint32_t>(left * QAW_TWIPS_PER_COLUMN),
             static_cast<std::uint32_t>(right * QAW_TWIPS_PER_COLUMN),
             static_cast<std::uint32_t>(first * QAW_TWIPS_PER_COLUMN)}};
}
Call spacing(int twips) {
    return {33, {3, static_cast<std::uint32_t>(twips), 0, 0}};
}
Call font(int number) {
    return {31, {static_cast<std::uint32_t>(number)}};
}
Call paragraphEnd() {
    return {5, {1, 0}};
}
Call documentEnd() {
    return {5, {2, 0}};
}

// The address is taken here, so the recorder must stay where it is for as long as the routines can
// be called.
void Recorder::install(ProcBlock *proc, SetSoRtnFn setSoRtn, SetUserFn setUser) {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    setUser(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32), proc);
    setSoRtn(1, routine(&r1), proc);
    setSoRtn(2, routine(&r2), proc);
    setSoRtn(5, routine(&r5), proc);
    setSoRtn(18, routine(&r18), proc);
    setSoRtn(31, routine(&r31), proc);
    setSoRtn(33, routine(&r33), proc);
    setSoRtn(99, routine(&r99), proc);
}

Recorder *Recorder::from(std::uint32_t user1, std::uint32_t user2) {
    // The user words carry the host's pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Recorder *>(static_cast<std::uintptr_t>(user1) |
                                        (static_cast<std::uintptr_t>(user2) << 32));
}

std::string Recorder::text() const {
    std::string out;
    for (const Call &call : calls) {
        if (call.routine == 1) out += static_cast<char>(call.args[0]);
        if (call.routine == 5 && call.args[0] == 1) out += '\n';
    }
    return out;
}

}  // namespace qaw::test
