// The damage campaign in process: no case of any shape changes the text without a word, and
// no flip of a byte that leaves the document sound is taken for damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "qaw/salvage/salvage.h"
#include "support/campaign.h"

namespace qaw::salvage::test {
namespace {

TEST(DamageCampaign, NoCaseChangesTheTextWithoutAWord) {
    for (const SoundShape &shape : soundShapes(QAW_SAMPLES_SOURCE_DIR)) {
        SCOPED_TRACE(shape.name);
        const Judged sound = judgeRead(shape.bytes);
        ASSERT_EQ(sound.verdict.kind, host::Verdict::Document) << sound.verdict.reason;
        ASSERT_TRUE(sound.text);
        std::map<CaseOutcome, std::size_t> counts;
        std::size_t restored = 0;
        forEachCase(shape, [&](const DamageCase &damage) {
            const Judged judged = judgeRead(damage.bytes);
            const CaseOutcome outcome = outcomeOf(judged, *sound.text);
            ++counts[outcome];
            EXPECT_NE(outcome, CaseOutcome::Silent) << damage.name << " changes the text silently";
            if (outcome == CaseOutcome::Refused) {
                EXPECT_FALSE(judged.verdict.reason.empty()) << damage.name;
                // How often salvage gives the sound text back: a figure, not a promise.
                const Result salvaged = salvage(damage.bytes);
                if (salvaged.ok() && judgeRead(salvaged->image).text == sound.text) ++restored;
            }
            if (damage.harmless) {
                EXPECT_EQ(outcome, CaseOutcome::Equal) << damage.name;
                EXPECT_EQ(judged.verdict.kind, host::Verdict::Document)
                    << damage.name << ": " << judged.verdict.reason;
            }
        });
        std::string line = shape.name + ":";
        for (const auto &[outcome, count] : counts) {
            line += std::string(" ") + outcomeName(outcome) + " " + std::to_string(count);
        }
        std::printf("%s (salvage restores %zu)\n", line.c_str(), restored);
    }
}

// Damage is not only a flip: every structural byte set to other values, in the writer's
// shapes. Left out: documents that begin reading past record 0 (a start record set to 0
// reads more, which no structure can tell from sound), and zero slack, into which a longer
// length reads bytes that qaw then says stand for no character.
TEST(DamageCampaign, OtherValuesOfEveryStructuralByteAreNeverSilent) {
    for (const SoundShape &shape : soundShapes(QAW_SAMPLES_SOURCE_DIR)) {
        if (shape.name != "letter" && shape.name != "windows" &&
            !shape.name.starts_with("writer-foreign-")) {
            continue;
        }
        SCOPED_TRACE(shape.name);
        const Judged sound = judgeRead(shape.bytes);
        ASSERT_TRUE(sound.text);
        const auto &warnings = sound.verdict.warnings;
        if (std::any_of(warnings.begin(), warnings.end(), [](const std::string &warning) {
                return warning.starts_with("reading begins at the start record");
            })) {
            continue;
        }
        forEachOtherValue(shape, [&](const DamageCase &damage) {
            const Judged judged = judgeRead(damage.bytes);
            const CaseOutcome outcome = outcomeOf(judged, *sound.text);
            EXPECT_NE(outcome, CaseOutcome::Silent) << damage.name << " changes the text silently";
            if (damage.harmless) {
                EXPECT_EQ(judged.verdict.kind, host::Verdict::Document)
                    << damage.name << ": " << judged.verdict.reason;
            }
        });
    }
}

}  // namespace
}  // namespace qaw::salvage::test
