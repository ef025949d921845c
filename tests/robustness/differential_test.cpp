// Seeded random documents read straight through, and read again with stops at random
// paragraph ends, each resumed through the same or a new stream block: the text and its
// formatting agree.
#include <gtest/gtest.h>

#include <qaw/writer/document.h>

#include <random>

#include "support/format_model.h"
#include "support/random_document.h"
#include "support/session.h"

namespace qaw::test {
namespace {

FormatModel readInterrupted(const std::vector<std::uint8_t> &bytes, std::mt19937 &rng) {
    Session s(bytes);
    std::bernoulli_distribution stop(0.3);
    s.recorder.answer = [&](int) { return stop(rng) ? 1 : 0; };
    EXPECT_EQ(s.open(), 0);
    for (int calls = 0; calls < 100000; ++calls) {
        EXPECT_EQ(s.read(), 0);
        if (s.recorder.calls.back() == documentEnd()) break;
        const Place place = s.keep();
        if (rng() % 2 == 0) s.reattach();
        EXPECT_EQ(s.resume(place), 0);
    }
    FormatModel model;
    model.feed(s.recorder.calls);
    return model;
}

TEST(Differential, StoppedAndResumedReadsGiveTheUninterruptedResult) {
    for (std::uint32_t seed = 100; seed < 160; ++seed) {
        const auto bytes =
            writer::build(randomDocument(seed, 20 + static_cast<int>(seed % 7) * 30));
        const FormatModel whole = replayWhole(bytes);
        ASSERT_TRUE(whole.ended) << seed;
        std::mt19937 rng(seed);
        const FormatModel interrupted = readInterrupted(bytes, rng);
        ASSERT_TRUE(interrupted.ended) << seed;
        ASSERT_EQ(interrupted.paragraphs.size(), whole.paragraphs.size()) << "seed " << seed;
        for (std::size_t p = 0; p < whole.paragraphs.size(); ++p) {
            ASSERT_EQ(interrupted.paragraphs[p], whole.paragraphs[p])
                << "seed " << seed << " paragraph " << p;
        }
    }
}

}  // namespace
}  // namespace qaw::test
