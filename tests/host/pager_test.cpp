// Kept places: pages replayed in any order, also through a new stream block, give what a
// straight replay gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "qaw/host/document.h"
#include "qaw/host/memory_file.h"
#include "qaw/host/paragraph.h"
#include "support/documents.h"
#include "support/pager.h"
#include "support/recording_sink.h"

namespace qaw::host {
namespace {

using test::Pager;
using test::testModule;

std::vector<Paragraph> straightParagraphs(std::span<const std::uint8_t> bytes) {
    MemoryFile file(bytes);
    ParagraphCollector collector;
    ParagraphBuilder builder(collector);
    Result<Document> document = Document::open(testModule(), file.hostFile(), builder);
    EXPECT_TRUE(document.ok());
    EXPECT_EQ(document->read(), ReadResult::Ended);
    return collector.paragraphs;
}

// Replays every page in the given order and puts the paragraphs back in page order.
std::vector<Paragraph> inPageOrder(Pager &pager, const std::vector<std::size_t> &order) {
    std::vector<std::vector<Paragraph>> pages(pager.pageCount());
    for (std::size_t page : order) {
        ParagraphCollector collector;
        ParagraphBuilder builder(collector);
        const ReadResult result = pager.replay(page, builder);
        EXPECT_NE(result, ReadResult::Failed) << "page " << page;
        pages[page] = collector.paragraphs;
    }
    std::vector<Paragraph> all;
    for (const std::vector<Paragraph> &page : pages)
        all.insert(all.end(), page.begin(), page.end());
    return all;
}

struct PagerCase {
    int records;
    std::uint32_t paragraphsPerPage;
};

void PrintTo(const PagerCase &c, std::ostream *out) {
    *out << c.records << " records, " << c.paragraphsPerPage << " paragraphs a page";
}

class PagerTest : public testing::TestWithParam<PagerCase> {};

TEST_P(PagerTest, RevisitedPagesGiveTheStraightReplay) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::longDocument(GetParam().records));
    const std::vector<Paragraph> straight = straightParagraphs(bytes);
    ASSERT_FALSE(straight.empty());

    MemoryFile file(bytes);
    Result<Document> document = Document::open(testModule(), file.hostFile());
    ASSERT_TRUE(document.ok());
    Pager pager(*document, GetParam().paragraphsPerPage);
    std::vector<Paragraph> firstPass;
    while (!pager.finished()) {
        ParagraphCollector collector;
        ParagraphBuilder builder(collector);
        const ReadResult result = pager.next(builder);
        ASSERT_NE(result, ReadResult::Failed) << "page " << pager.pageCount();
        // Every page but the last is full.
        if (result == ReadResult::Stopped) {
            EXPECT_EQ(collector.paragraphs.size(), GetParam().paragraphsPerPage);
        } else {
            EXPECT_LE(collector.paragraphs.size(), GetParam().paragraphsPerPage);
        }
        firstPass.insert(firstPass.end(), collector.paragraphs.begin(), collector.paragraphs.end());
    }
    EXPECT_EQ(firstPass, straight);
    const std::size_t pages = pager.pageCount();

    std::vector<std::size_t> order(pages);
    std::iota(order.begin(), order.end(), 0);
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(inPageOrder(pager, order), straight) << "backwards";

    std::mt19937 shuffle(7);
    std::shuffle(order.begin(), order.end(), shuffle);
    // Each page twice in a row, too: a replay must not depend on what was read just before.
    std::vector<std::size_t> twice;
    for (std::size_t page : order) twice.insert(twice.end(), {page, page});
    EXPECT_EQ(inPageOrder(pager, twice), straight) << "shuffled";

    // A new stream block over the same file: the kept places still hold.
    ASSERT_TRUE(document->reattach().ok());
    std::shuffle(order.begin(), order.end(), shuffle);
    EXPECT_EQ(inPageOrder(pager, order), straight) << "after reattach";
}

INSTANTIATE_TEST_SUITE_P(Pages, PagerTest,
                         testing::Values(PagerCase{1, 1}, PagerCase{12, 1}, PagerCase{12, 2},
                                         PagerCase{60, 3}, PagerCase{120, 7}, PagerCase{120, 500}));

// Stopped, the document reads on from the stop, also through a new stream block: the events
// are those of reading on without the reattach.
TEST(Places, ReattachReadsOnFromTheStop) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::longDocument(70));
    const auto readAll = [&](bool reattach) {
        MemoryFile file(bytes);
        test::RecordingSink sink(5);
        Result<Document> document = Document::open(testModule(), file.hostFile(), sink);
        EXPECT_TRUE(document.ok());
        ReadResult result = ReadResult::Stopped;
        int reads = 0;
        while (result == ReadResult::Stopped) {
            if (reattach && reads % 2 == 1) {
                EXPECT_TRUE(document->reattach().ok());
            }
            result = document->read();
            ++reads;
        }
        EXPECT_EQ(result, ReadResult::Ended);
        EXPECT_GT(reads, 10);
        return sink.events;
    };
    EXPECT_EQ(readAll(true), readAll(false));
}

TEST(Places, APlaceTheModuleRefusesFailsTheRead) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::smallDocument());
    MemoryFile file(bytes);
    Result<Document> document = Document::open(testModule(), file.hostFile());
    ASSERT_TRUE(document.ok());
    Place beyond = document->place();
    beyond.save[8] = 0x00;  // record number 0x7F00: past the end of the document
    beyond.save[9] = 0x7F;
    test::RecordingSink sink;
    document->setSink(sink);
    EXPECT_EQ(document->readFrom(beyond), ReadResult::Failed);
    EXPECT_TRUE(sink.events.empty());
}

}  // namespace
}  // namespace qaw::host
