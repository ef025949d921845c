// One document opened in the linked module over an unpleasant host file, with a recorder installed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <qaw/test/unpleasant_file.h>
#include <qaw/writer/document.h>

#include "format_model.h"
#include "interface/proc_block.h"
#include "recorder.h"

namespace qaw::test {

struct Place {
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save;
    std::uint32_t position;
};

class Session {
  public:
    explicit Session(std::vector<std::uint8_t> bytes);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    std::int16_t open(void *openInfo = nullptr);
    std::int16_t read() { return VwStreamRead(stream, proc); }
    Place keep();
    std::int16_t resume(const Place &place);
    // Releases the stream block and makes a new one over the same file.
    void reattach();

    UnpleasantFile file;
    ProcBlock *proc = nullptr;
    StreamBlock *stream = nullptr;
    Recorder recorder;
};

// A document of `count` one-paragraph records whose texts are "R0", "R1", ...
writer::Document numberedDocument(int count);

// The uninterrupted replay of a document, as a reader of it sees it.
FormatModel replayWhole(const std::vector<std::uint8_t> &bytes);

// The calls every read begins with, for the given state.
std::vector<Call> startSequence(std::uint8_t attributeBits, int left, int right, int first,
                                int spacingTwips, int font);

}  // namespace qaw::test
