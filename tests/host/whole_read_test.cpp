// readWhole: how the module's read of a document in memory ends, the characters it yields up
// to there, and the observer it tells of the reads.
#include <gtest/gtest.h>

#include "qaw/host/whole_read.h"
#include "support/documents.h"

namespace qaw::host {
namespace {

using test::testModule;

// "Hello world" / "x" in the first record, "Mid" / "end" in the second.
constexpr std::uint64_t kFirstText = 11;
constexpr std::uint64_t kAllText = 18;

struct ReadCase {
    const char *name;
    writer::Damage damage;
    Reach reach;
    ReadResult end;
    std::uint64_t characters;  // damaged: at least these, and whatever the module read after
};

void PrintTo(const ReadCase &c, std::ostream *out) {
    *out << c.name;
}

class WholeReads : public testing::TestWithParam<ReadCase> {};

TEST_P(WholeReads, EndWhereTheReadEndsWithTheCharactersUpToThere) {
    const ReadCase &c = GetParam();
    const std::vector<std::uint8_t> bytes = writer::build(test::smallDocument(), c.damage);
    const WholeRead read = readWhole(testModule(), bytes, nullptr, c.reach);
    ASSERT_FALSE(read.refusal.has_value()) << read.refusal->message;
    EXPECT_EQ(read.formatName, "Q&A Write");
    EXPECT_EQ(read.end, c.end);
    if (c.end == ReadResult::Failed) {
        EXPECT_GE(read.characters, c.characters);
    } else {
        EXPECT_EQ(read.characters, c.characters);
    }
}

writer::Damage textPastTheEnd() {
    writer::Damage damage;
    damage.textLength[1] = 2000;  // the file ends long before
    return damage;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, WholeReads,
    testing::Values(ReadCase{"sound", {}, Reach::Whole, ReadResult::Ended, kAllText},
                    ReadCase{"first_text", {}, Reach::FirstText, ReadResult::Stopped, kFirstText},
                    // The first record's characters, delivered before the damage.
                    ReadCase{"damaged", textPastTheEnd(), Reach::Whole, ReadResult::Failed, 12}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(WholeRead, IsRefusedWhenTheModuleRefusesTheBytes) {
    writer::Damage damage;
    damage.signature = {{'X', 'Y'}};
    const std::vector<std::uint8_t> bytes = writer::build(test::smallDocument(), damage);
    const WholeRead read = readWhole(testModule(), bytes);
    ASSERT_TRUE(read.refusal.has_value());
    EXPECT_EQ(read.refusal->code, ErrorCode::NotADocument);
    EXPECT_EQ(read.characters, 0U);
}

// Records the reads and, once told to, refuses the next.
class Watch : public ReadObserver {
  public:
    bool admit() override { return admitting; }
    void delivered(std::uint32_t offset, std::uint32_t count) override {
        furthest = std::max<std::uint64_t>(furthest, std::uint64_t{offset} + count);
        total += count;
    }
    bool admitting = true;
    std::uint64_t furthest = 0;
    std::uint64_t total = 0;
};

TEST(WholeRead, TellsTheObserverOfEveryRead) {
    const std::vector<std::uint8_t> bytes = test::bytesOf(test::smallDocument());
    Watch watch;
    const WholeRead read = readWhole(testModule(), bytes, &watch);
    ASSERT_EQ(read.end, ReadResult::Ended);
    EXPECT_GE(watch.total, kAllText);
    EXPECT_LE(watch.furthest, bytes.size());

    Watch refusing;
    refusing.admitting = false;
    EXPECT_TRUE(readWhole(testModule(), bytes, &refusing).refusal.has_value());
    EXPECT_EQ(refusing.total, 0U);
}

}  // namespace
}  // namespace qaw::host
