// A Document over writer-made documents: the events of a whole replay, raw calls, the user
// words, and the three ends of a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "qaw/host/document.h"
#include "qaw/host/memory_file.h"
#include "qaw/host/user_words.h"
#include "support/documents.h"
#include "support/recording_sink.h"

namespace qaw::host {
namespace {

using test::bytesOf;
using test::CallRecorder;
using test::RecordingSink;
using test::testModule;
using Events = std::vector<std::string>;

// What every read announces first: the six attributes, then indents, spacing, font and
// alignment 1.
Events announcement(const std::string &indents, int spacing, int font) {
    return {"bold off",
            "italic off",
            "subscript off",
            "superscript off",
            "underline off",
            "strike off",
            "indents " + indents,
            "spacing " + std::to_string(spacing),
            "font " + std::to_string(font),
            "align left"};
}

Events concat(std::initializer_list<Events> parts) {
    Events all;
    for (const Events &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(Document, ReplaysASmallDocumentAsExactEvents) {
    const std::vector<std::uint8_t> bytes = bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    RecordingSink sink;
    Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
    ASSERT_TRUE(document.ok()) << document.error().message;
    EXPECT_EQ(document->openInfo().name, "Q&A Write");
    EXPECT_EQ(document->openInfo().fileType, std::uint32_t{QAW_FILE_TYPE_CODE});
    EXPECT_EQ(sink.events, Events{"section"});

    sink.events.clear();
    EXPECT_EQ(document->read(), ReadResult::Ended);
    // Margins of 10 columns: the paragraphs' left and first-line positions are 1440 twips,
    // sent once at the first paragraph end and not again while they stay the same.
    const Events expected = concat({
        announcement("0 0 0", 240, 1),
        {"text Hello ", "bold on", "text world", "bold off", "indents 1440 0 1440", "para"},
        {"tab", "text x", "para"},
        {"align center", "text Mid", "para", "align left"},
        {"spacing 480", "font 3", "text end", "para", "end"},
    });
    EXPECT_EQ(sink.events, expected);
}

TEST(Document, HandsACallSinkEveryCallAsMade) {
    writer::Document source;
    writer::Record record;
    record.flags = 0x01;  // bold on at the record's start
    record.text.chars("ab").paragraphEnd();
    source.records = {record};
    const std::vector<std::uint8_t> bytes = bytesOf(source);
    MemoryFile file(bytes);
    CallRecorder recorder;
    Result<Document> document = Document::open(testModule(), file.hostFile(), recorder);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document->read(), ReadResult::Ended);
    const Events expected = {
        "99: 8 2 1 0",  // open: bold on
        "18: 0 0 0",    // section
        "99: 8 2 1 0",
        "99: 8 4 0 0",
        "99: 8 11 0 0",
        "99: 8 10 0 0",
        "99: 8 3 0 0",
        "99: 8 12 0 0",
        "99: 13 0 0 0",
        "33: 3 240 0 0",
        "31: 1",
        "99: 12 1 0 0",
        "1: 97",
        "1: 98",  // one call a character
        "99: 13 1440 0 1440",
        "5: 1 0",
        "99: 8 2 0 0",  // the end of the document switches bold off
        "5: 2 0",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST(Document, UserWordsCarryAWholePointer) {
    for (const std::uintptr_t bits :
         {std::uintptr_t{0}, std::uintptr_t{0x1234}, std::uintptr_t{0xFFFF'8000'0000'0010},
          std::uintptr_t{0x0000'7FFF'FFFF'FFF8}}) {
        const auto *pointer =
            reinterpret_cast<const int *>(bits);  // NOLINT(performance-no-int-to-ptr)
        const UserWords words = toUserWords(pointer);
        EXPECT_EQ(words.user1, static_cast<std::uint32_t>(bits));
        EXPECT_EQ(words.user2, static_cast<std::uint32_t>(std::uint64_t{bits} >> 32U));
        EXPECT_EQ(fromUserWords<const int>(words.user1, words.user2), pointer);
    }
}

// Interleaved documents each get their own events: the trampolines find their own Document
// through the user words, and nothing is shared.
TEST(Document, KeepsDocumentsApartInOneThreadAndAcrossThreads) {
    const std::vector<std::uint8_t> small = bytesOf(test::smallDocument());
    const std::vector<std::uint8_t> longer = bytesOf(test::longDocument(60));
    const auto straight = [](const std::vector<std::uint8_t> &bytes) {
        MemoryFile file(bytes);
        RecordingSink sink;
        Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
        EXPECT_TRUE(document.ok());
        EXPECT_EQ(document->read(), ReadResult::Ended);
        return sink.events;
    };
    const Events smallEvents = straight(small);
    const Events longEvents = straight(longer);

    MemoryFile smallFile(small);
    MemoryFile longFile(longer);
    RecordingSink smallSink(1);
    RecordingSink longSink(1);
    Result<Document> a = Document::open(testModule(), smallFile.hostFile(), smallSink);
    Result<Document> b = Document::open(testModule(), longFile.hostFile(), longSink);
    ASSERT_TRUE(a.ok() && b.ok());
    bool aDone = false;
    bool bDone = false;
    while (!aDone || !bDone) {
        if (!aDone) aDone = a->read() != ReadResult::Stopped;
        if (!bDone) bDone = b->read() != ReadResult::Stopped;
    }
    // Read in stops, each read announces the state again: compare the text.
    RecordingSink smallStraight;
    smallStraight.events = smallEvents;
    RecordingSink longStraight;
    longStraight.events = longEvents;
    EXPECT_EQ(smallSink.text(), smallStraight.text());
    EXPECT_EQ(longSink.text(), longStraight.text());

    std::vector<Events> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = straight(i % 2 == 0 ? small : longer); });
    }
    for (std::thread &thread : threads) thread.join();
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], i % 2 == 0 ? smallEvents : longEvents) << "thread " << i;
    }
}

TEST(Document, TellsAStopFromTheEndAndEndsAfterTheLastParagraph) {
    const std::vector<std::uint8_t> bytes = bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    RecordingSink sink(1);
    Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
    ASSERT_TRUE(document.ok());
    std::vector<ReadResult> results(6);
    for (ReadResult &result : results) result = document->read();
    // Four paragraphs, four stops; the read after the last stop finds the end.
    EXPECT_EQ(results, (std::vector<ReadResult>{ReadResult::Stopped, ReadResult::Stopped,
                                                ReadResult::Stopped, ReadResult::Stopped,
                                                ReadResult::Ended, ReadResult::Ended}));
    EXPECT_EQ(sink.text(), "Hello world\nx\nMid\nend\n");
}

TEST(Document, RefusesWhatIsNotADocument) {
    writer::Damage damage;
    damage.signature = std::array<std::uint8_t, 2>{'W', 'Q'};
    const std::vector<std::uint8_t> wrongSignature = writer::build(test::smallDocument(), damage);
    const std::vector<std::uint8_t> empty;
    for (const std::vector<std::uint8_t> *bytes : {&wrongSignature, &empty}) {
        MemoryFile file(*bytes);
        Result<Document> document = Document::open(testModule(), file.hostFile());
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().code, ErrorCode::NotADocument);
        EXPECT_EQ(document.error().message, "not a Q&A Write document");
    }
}

// Cut anywhere, a document never reads as complete unless all of it came through: the open
// refuses it, the read fails, or (cut only in bytes the reader can do without) the replay is
// that of the whole document.
TEST(Document, NeverReportsATruncatedDocumentAsReadInFull) {
    const std::vector<std::uint8_t> bytes = bytesOf(test::longDocument(8));
    MemoryFile wholeFile(bytes);
    RecordingSink whole;
    Result<Document> wholeDocument = Document::open(testModule(), wholeFile.hostFile());
    ASSERT_TRUE(wholeDocument.ok());
    ASSERT_EQ(wholeDocument->read(whole), ReadResult::Ended);

    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut = writer::truncate(bytes, size);
        MemoryFile file(cut);
        Result<Document> document = Document::open(testModule(), file.hostFile());
        if (!document.ok()) {
            EXPECT_EQ(document.error().code, ErrorCode::NotADocument);
            continue;
        }
        RecordingSink sink;
        const ReadResult result = document->read(sink);
        if (result != ReadResult::Failed) {
            EXPECT_EQ(result, ReadResult::Ended) << "cut at " << size;
            EXPECT_EQ(sink.events, whole.events) << "cut at " << size;
        }
    }
}

TEST(Document, FailsOnARecordWhoseTextRunsPastTheEndOfTheFile) {
    writer::Damage damage;
    damage.textLength[1] = 2000;  // the file ends long before
    const std::vector<std::uint8_t> bytes = writer::build(test::smallDocument(), damage);
    MemoryFile file(bytes);
    RecordingSink sink;
    Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document->read(), ReadResult::Failed);
    // What came before the damage was delivered.
    EXPECT_EQ(sink.text().substr(0, 14), "Hello world\nx\n");
}

TEST(Document, RethrowsWhatASinkThrewOnceTheModuleHasReturned) {
    struct Throwing : RecordingSink {
        void tab() override { throw std::runtime_error("sink failed"); }
    } sink;
    const std::vector<std::uint8_t> bytes = bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
    ASSERT_TRUE(document.ok());
    EXPECT_THROW((void)document->read(), std::runtime_error);
    // Nothing was delivered after the throw: the replay stopped at the next paragraph end.
    EXPECT_EQ(sink.events.back(), "para");
    EXPECT_EQ(sink.text(), "Hello world\n");
    // The document is still good: it reads on from that stop.
    RecordingSink rest;
    EXPECT_EQ(document->read(rest), ReadResult::Ended);
    EXPECT_EQ(rest.text(), "Mid\nend\n");
}

TEST(Document, KeepsTheModuleLoadedWhileItLives) {
    const std::vector<std::uint8_t> bytes = bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    std::optional<Document> document;
    {
        Result<Module> module = Module::loadFile(QAW_MODULE_PATH);
        ASSERT_TRUE(module.ok());
        Result<Document> opened = Document::open(*module, file.hostFile());
        ASSERT_TRUE(opened.ok());
        document.emplace(std::move(opened).value());
    }
    RecordingSink sink;
    EXPECT_EQ(document->read(sink), ReadResult::Ended);
    EXPECT_EQ(sink.text(), "Hello world\nx\nMid\nend\n");
}

}  // namespace
}  // namespace qaw::host

namespace qaw::host {
namespace {

using test::testModule;

// Counts what arrives and the longest run of characters.
class RunSink : public EventSink {
  public:
    void characters(std::span<const std::uint8_t> bytes) override {
        total += bytes.size();
        longest = std::max(longest, bytes.size());
        for (std::uint8_t b : bytes) checksum = checksum * 31 + b;
    }
    std::size_t total = 0, longest = 0;
    std::uint64_t checksum = 0;
};

// A document without a single code: the characters still reach the sink in bounded runs,
// so a replay's memory does not grow with the document.
TEST(Document, DeliversCharactersInBoundedRunsWhateverTheDocument) {
    writer::Document doc;
    std::uint64_t expected = 0;
    for (int r = 0; r < 8; ++r) {
        writer::Record record;
        std::string text(30000, 'a');
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + (i + r) % 26);
        for (char c : text) expected = expected * 31 + static_cast<std::uint8_t>(c);
        record.text.chars(text);
        doc.records.push_back(record);
    }
    const auto bytes = writer::build(doc);
    MemoryFile file(bytes);
    RunSink sink;
    auto document = Document::open(testModule(), file.hostFile(), sink);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->read(), ReadResult::Ended);
    EXPECT_EQ(sink.total, 8u * 30000u);
    EXPECT_EQ(sink.checksum, expected);
    EXPECT_LE(sink.longest, 4096u);
}

}  // namespace
}  // namespace qaw::host
