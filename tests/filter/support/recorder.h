// Output routines that record every call the module makes, with the user words carrying the
// recorder's address.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct Call {
    int routine;
    std::vector<std::uint32_t> args;  // before the user words
    friend bool operator==(const Call &, const Call &) = default;
};

std::ostream &operator<<(std::ostream &out, const Call &call);

// Shorthands for expected traces.
Call chr(char c);
Call attr(int attribute, bool on);
Call align(int alignment);
Call indents(int left, int right, int first);  // in columns; the call carries twips
Call spacing(int twips);
Call font(int number);
Call paragraphEnd();
Call documentEnd();

using SetSoRtnFn = void (*)(int32_t, VwRoutine, ProcBlock *);
using SetUserFn = void (*)(uint32_t, uint32_t, ProcBlock *);

class Recorder {
  public:
    // Installs routines 1, 2, 5, 18, 31, 33 and 99 and the user words.
    void install(ProcBlock *proc, SetSoRtnFn setSoRtn = &VwSetSoRtn,
                 SetUserFn setUser = &VwSetUser);

    std::vector<Call> calls;
    // Answer to the n-th paragraph end (0-based, counted over the recorder's life).
    std::function<std::int32_t(int)> answer;
    int paragraphs = 0;
    bool userWordsIntact = true;

    std::string text() const;  // routine 1 characters, "\n" per paragraph end
    void clear() { calls.clear(); }

    static Recorder *from(std::uint32_t user1, std::uint32_t user2);
};

}  // namespace qaw::test
