// The one verdict on a file: what it is, judged from its own structure and from what the
// module's read of it took. Every host (the command, the viewer, the Python package) gives
// the same bytes and the same account of the read and gets the same verdict.
//
// The index is redundant with the texts, and the judge checks what the module cannot: that
// each text the module reads starts where its entry says, lies inside the file and clear of
// the header, the index, the layout area and the other texts; that the record count leaves
// no entry out that continues the texts; that the layout area is not a zero-filled tail.
// Damage is only what the structure proves. What a sound document may also hold (records
// before the start record, bytes that belong to no text, a text ending in a zero-filled
// tail) is a warning that says what the module leaves out.
//
// Needs the C++ standard library alone: the caller reads the file and runs the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qaw/host/failure.h"

namespace qaw::salvage {

// The byte ranges of a file that its host file delivered to the module. Add every read as it
// is delivered; reads in sequence are merged as they come.
class Coverage {
  public:
    void add(std::uint64_t offset, std::uint64_t count);
    // The first offset in [from, to) that no read delivered, if any.
    std::optional<std::uint64_t> firstGap(std::uint64_t from, std::uint64_t to) const;
    // One past the furthest byte delivered (0 when nothing was).
    std::uint64_t furthest() const;

  private:
    struct Range {
        std::uint64_t from;
        std::uint64_t to;
    };
    void normalize() const;
    mutable std::vector<Range> ranges_;
    mutable bool sorted_ = true;
};

// How the module's read of the file ended.
enum class ReadEnd : std::uint8_t {
    Refused,  // VwStreamOpen failed
    Failed,   // a VwStreamRead returned -1
    Ended,    // the end of the document was reached
};

struct ModuleRead {
    ReadEnd end = ReadEnd::Ended;
    // What the host file delivered; nullptr when not recorded (the comparison is then left out).
    const Coverage *coverage = nullptr;
};

struct Verdict {
    // Never Unreadable: the judge is given the bytes.
    host::Verdict kind = host::Verdict::NotADocument;
    // Damaged or not a document: why, for a person, naming the record and the byte offset.
    std::string reason;
    // The record and offset the reason names, when it names them.
    std::optional<std::size_t> record;
    std::optional<std::uint64_t> offset;
    // A document: what the module leaves out that a sound document may also hold, one line each.
    std::vector<std::string> warnings;
    // Bytes of text in the records the module reads, by their entries (0 when damaged).
    std::uint64_t textBytes = 0;
};

// Whether the bytes begin as a document: the module's own test, bytes 2 and 3.
bool beginsAsDocument(std::span<const std::uint8_t> bytes);

// The verdict of the structure alone, before or without a read: what the module will refuse,
// what it will misread, and what it will leave out.
Verdict judgeStructure(std::span<const std::uint8_t> bytes);

// The one verdict: the structure's, then the read compared with it. A refusal or a failed
// read is damage whatever the structure says; a read that took less of a text than the
// structure says it reads is damage too.
Verdict judge(std::span<const std::uint8_t> bytes, const ModuleRead &read);

}  // namespace qaw::salvage
