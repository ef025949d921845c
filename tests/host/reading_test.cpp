// The module reading writer-made documents through the kit's host files: unpleasant files
// give the same replay, a failing read gives a failed one, and paragraphs come out whole.
#include <gtest/gtest.h>

#include <functional>

#include "qaw/host/document.h"
#include "qaw/host/fd_file.h"
#include "qaw/host/memory_file.h"
#include "qaw/host/paragraph.h"
#include "qaw/test/faulty_file.h"
#include "support/documents.h"
#include "support/recording_sink.h"
#include "support/temp_file.h"

namespace qaw::host {
namespace {

using qaw::test::FaultyFile;
using qaw::test::FileOperation;
using test::RecordingSink;
using test::testModule;

// The defaults describe a document that did not open, so an early return needs no further setup
// and cannot pass for a finished read.
struct Replay {
    bool opened = false;
    ReadResult result = ReadResult::Failed;
    std::vector<std::string> events;
};

// Opens, then (before reading) lets `afterOpen` arrange the file, then reads to the end.
Replay replay(
    HostFile &file, const std::function<void()> &afterOpen = [] {}) {
    Replay out;
    RecordingSink sink;
    Result<Document> document = Document::open(testModule(), file, sink);
    // A refused open returns before afterOpen runs, with no events and the result still Failed;
    // callers check opened to tell this from a read that failed.
    if (!document.ok()) return out;
    out.opened = true;
    // The hook runs between open and read, so a fault set here leaves the open untouched and can
    // be placed relative to the calls the open already made.
    afterOpen();
    out.result = document->read();
    out.events = sink.events;
    return out;
}

// One way of disturbing the file. beforeOpen acts on the open and the read alike, afterOpen on the
// read alone.
struct FileCase {
    const char *name;
    std::function<void(FaultyFile &)> beforeOpen;
    std::function<void(FaultyFile &)> afterOpen;
    ReadResult result;  // Ended: with the events of a plain read
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const FileCase &c, std::ostream *out) {
    *out << c.name;
}

class UnpleasantFiles : public testing::TestWithParam<FileCase> {};

// The undisturbed replay of the same bytes is the yardstick. Each case must open, then either
// match it event for event or fail partway with a shorter list.
TEST_P(UnpleasantFiles, GiveTheReplayOrAFailure) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::longDocument(60));
    MemoryFile plainFile(bytes);
    const Replay plain = replay(plainFile.hostFile());
    ASSERT_EQ(plain.result, ReadResult::Ended);

    FaultyFile file(bytes);
    GetParam().beforeOpen(file);
    const Replay got = replay(file.hostFile(), [&] { GetParam().afterOpen(file); });
    ASSERT_TRUE(got.opened);
    EXPECT_EQ(got.result, GetParam().result);
    if (got.result == ReadResult::Ended) {
        EXPECT_EQ(got.events, plain.events);
    } else {
        // What was delivered before the failure is the start of the plain replay.
        ASSERT_LT(got.events.size(), plain.events.size());
        // The last event before the failure is left out of the comparison: of ten events received,
        // the first nine must match the plain replay.
        EXPECT_TRUE(std::equal(got.events.begin(), got.events.end() - 1, plain.events.begin()));
    }
}

// Both hooks are called unconditionally, and calling an empty std::function throws, so a case with
// nothing to arrange passes this instead.
const auto kNothing = [](FaultyFile &) {};

// The two failing cases take f.calls(Read) once the document is open, so the failure falls in the
// read whatever number of reads the open needed. Their limit of 64 has to be set before the open
// so that it shapes those reads too.
INSTANTIATE_TEST_SUITE_P(
    MemoryFiles, UnpleasantFiles,
    testing::Values(
        FileCase{"ShortReads", [](FaultyFile &f) { f.limitReads(7); }, kNothing, ReadResult::Ended},
        FileCase{"OneByteReads", [](FaultyFile &f) { f.limitReads(1); }, kNothing,
                 ReadResult::Ended},
        FileCase{"FailedTells", kNothing, [](FaultyFile &f) { f.failFrom(FileOperation::Tell, 0); },
                 ReadResult::Ended},
        FileCase{
            "FailingReadsAfterTheOpen", [](FaultyFile &f) { f.limitReads(64); },
            [](FaultyFile &f) { f.failFrom(FileOperation::Read, f.calls(FileOperation::Read)); },
            ReadResult::Failed},
        FileCase{
            "OneFailedReadInTheText", [](FaultyFile &f) { f.limitReads(64); },
            [](FaultyFile &f) { f.fail(FileOperation::Read, f.calls(FileOperation::Read) + 3); },
            ReadResult::Failed}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The same bytes go through both kinds of host file and the event lists must agree. The temporary
// file is declared before the descriptor opened on its path, so it is destroyed after it.
TEST(Reading, ThroughADescriptorGivesWhatMemoryGives) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::longDocument(60));
    MemoryFile memory(bytes);
    const Replay fromMemory = replay(memory.hostFile());
    const test::TempFile temp(bytes);
    Result<std::unique_ptr<FdFile>> file = FdFile::open(temp.path());
    ASSERT_TRUE(file.ok());
    const Replay fromDescriptor = replay((*file)->hostFile());
    EXPECT_EQ(fromDescriptor.result, ReadResult::Ended);
    EXPECT_EQ(fromDescriptor.events, fromMemory.events);
}

TEST(Reading, BuildsTheParagraphsOfASmallDocument) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    ParagraphCollector collector;
    ParagraphBuilder builder(collector);
    Result<Document> document = Document::open(testModule(), file.hostFile(), builder);
    ASSERT_TRUE(document.ok());
    ASSERT_EQ(document->read(), ReadResult::Ended);

    AttributeSet bold;
    bold.set(Attribute::Bold, true);
    // Default character properties stand for font 1 with no attributes; the bold run spells out
    // the same font.
    const CharacterProperties plain;
    const Indents margins{1440, 0, 1440};
    // Neither record of the small document sets an indent, so all four paragraphs share these
    // values. Centring holds for "Mid" alone, while spacing(2) and font(3) come after its
    // paragraph end and show up only in "end", as 480 against 240 and font 3 against 1.
    const std::vector<Paragraph> expected = {
        {{{PieceKind::Text, "Hello ", plain}, {PieceKind::Text, "world", {bold, 1}}},
         {margins, Alignment::Left, 240},
         true},
        {{{PieceKind::Tab, "", plain}, {PieceKind::Text, "x", plain}},
         {margins, Alignment::Left, 240},
         true},
        {{{PieceKind::Text, "Mid", plain}}, {margins, Alignment::Center, 240}, true},
        {{{PieceKind::Text, "end", {{}, 3}}}, {margins, Alignment::Left, 480}, true},
    };
    EXPECT_EQ(collector.paragraphs, expected);
}

}  // namespace
}  // namespace qaw::host
