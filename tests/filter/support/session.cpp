/*
 * Runs a document through the module for tests and builds the documents and traces they compare
 * with. A Session sets up the file, the state block, the stream block and the recorder in that
 * order, and open and read then fill the recorder's calls. keep and resume save and restore a
 * place in the replay.
 */
#include "session.h"

#include <gtest/gtest.h>

#include "qaw/host_records.h"
#include "qaw/test/mixed_shape.h"

#include <stdexcept>
#include <string>

namespace qaw::test {

Session::Session(std::vector<std::uint8_t> bytes) : file(std::move(bytes)) {
    proc = VwAllocProc();
    if (proc == nullptr) throw std::runtime_error("no state block");
    VwLocalUp(file.hostFile(), &stream, proc);
    if (stream == nullptr) throw std::runtime_error("no stream block");
    recorder.install(proc);
}

// The file is checked last, so damage done while the two blocks are being released is reported
// too.
Session::~Session() {
    HostFile *back = nullptr;
    if (stream != nullptr) VwLocalDown(stream, &back);
    VwFreeProc(proc);
    EXPECT_TRUE(file.intact()) << file.damage();
}

std::int16_t Session::open(void *openInfo) {
    return VwStreamOpen(stream, 0, 0, openInfo, proc);
}

Place Session::keep() {
    Place place{};
    VwStreamTell(stream, &place.position);
    VwGetData(place.save.data(), proc);
    return place;
}

// VwStreamSeek takes no offset, so the position is written into the save data and handed to proc
// before the seek. The work is done on a copy, which leaves place unchanged for another resume.
std::int16_t Session::resume(const Place &place) {
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save = place.save;
    qawSetResumePosition(save.data(), place.position);
    VwSetData(save.data(), proc);
    return VwStreamSeek(stream, proc);
}

void Session::reattach() {
    HostFile *back = nullptr;
    VwLocalDown(stream, &back);
    VwLocalUp(back, &stream, proc);
    if (stream == nullptr) throw std::runtime_error("no stream block");
    recorder.install(proc);
}

writer::Document numberedDocument(int count) {
    writer::Document doc;
    for (int i = 0; i < count; ++i) {
        writer::Record record;
        record.text.chars("R" + std::to_string(i)).paragraphEnd();
        doc.records.push_back(record);
    }
    return inMixedShape(std::move(doc), static_cast<std::uint64_t>(count) + 1);
}

FormatModel replayWhole(const std::vector<std::uint8_t> &bytes) {
    Session s(bytes);
    FormatModel model;
    // A nonzero status from either call gives an empty model, even if some calls were already
    // recorded.
    if (s.open() != 0 || s.read() != 0) return model;
    model.feed(s.recorder.calls);
    return model;
}

std::vector<Call> startSequence(std::uint8_t attributeBits, int left, int right, int first,
                                int spacingTwips, int fontNumber) {
    // Pairs of attribute number and bit, in the order of the calls, which is not bit order:
    // attributeBits 0x05 turns on attribute 2, sent first, and attribute 3, sent fifth.
    const std::pair<int, std::uint8_t> order[6] = {{2, 0x01},  {4, 0x02}, {11, 0x08},
                                                   {10, 0x10}, {3, 0x04}, {12, 0x20}};
    std::vector<Call> calls;
    for (auto [attribute, bit] : order)
        calls.push_back(attr(attribute, (attributeBits & bit) != 0));
    calls.push_back(indents(left, right, first));
    calls.push_back(spacing(spacingTwips));
    calls.push_back(font(fontNumber));
    calls.push_back(align(1));
    return calls;
}

}  // namespace qaw::test
