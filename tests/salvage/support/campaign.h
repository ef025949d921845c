// The damage campaign: sound documents of several shapes, and every single-byte flip of
// their header, index and layout area, every zero-filled tail up to beyond the layout area,
// and every cut of the smallest.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/judge_support.h"

namespace qaw::salvage::test {

struct SoundShape {
    std::string name;
    Bytes bytes;
    bool cutEverywhere = false;  // small enough to be cut at every length
};

// The samples (from their markup in samplesDir), writer documents of three windows, and
// the same laid out as other programs might lay them (the writer's foreign shapes, and
// shapes patched here: the layout area first or between windows, slack, count high bits).
std::vector<SoundShape> soundShapes(const std::string &samplesDir);

struct DamageCase {
    std::string name;  // "flip-OFFSET", "zero-tail-BYTES" or "cut-LENGTH"
    Bytes bytes;
    // A flip of a byte that readers discard or that sets only formatting (indents, attributes,
    // margins, the high bits of the count): the document stays sound with the same text.
    bool harmless = false;
};

// Calls each for every damaged case of shape.
void forEachCase(const SoundShape &shape, const std::function<void(const DamageCase &)> &each);

// Calls each for every structural byte of shape set to other values than its flip (0, 0xFF,
// one more, one less, a bit changed), named "set-OFFSET-VALUE".
void forEachOtherValue(const SoundShape &shape,
                       const std::function<void(const DamageCase &)> &each);

// What a case came to, measured against the sound document's text.
enum class CaseOutcome : std::uint8_t {
    Equal,    // the same text (warnings or not)
    Refused,  // damaged or not a document
    Warned,   // a document whose text differs, and a warning says what was left out
    Silent,   // a document whose text differs without a word: a fault
};
CaseOutcome outcomeOf(const Judged &judged, const std::string &soundText);
const char *outcomeName(CaseOutcome outcome);

}  // namespace qaw::salvage::test
