// Salvage of documents cut short: every length of a document of several windows, and the
// point where a text cut inside an escape code ends.
#include <gtest/gtest.h>

#include "qaw/file_layout.h"
#include "qaw/salvage/salvage.h"
#include "qaw/test/mixed_shape.h"
#include "support/salvage_support.h"

namespace qaw::salvage::test {
namespace {

constexpr std::string_view kEndOfDocument = "{\"routine\":5,\"args\":[2,0]}\n";

// The calls before the end of the document, and before the attributes that the end turns off.
std::string readUpToTheEnd(std::string calls) {
    EXPECT_TRUE(calls.ends_with(kEndOfDocument));
    calls.resize(calls.size() - kEndOfDocument.size());
    for (;;) {
        const std::size_t last = calls.rfind('\n', calls.size() - 2) + 1;
        const std::string_view line(calls.data() + last, calls.size() - last);
        if (!line.starts_with("{\"routine\":99,\"args\":[8,") || !line.ends_with(",0,0]}\n")) {
            return calls;
        }
        calls.resize(last);
    }
}

// What cannot be salvaged is refused with the verdict on the file and the reason.
TEST(Salvage, RefusesWithTheVerdictAndTheReason) {
    const Bytes whole = writer::build(severalWindows());
    const std::string foreign = "%PDF-1.4 not a document at all\n";
    const struct {
        const char *name;
        Bytes bytes;
        host::Verdict verdict;
        std::string reason;
    } cases[] = {
        {"no signature", Bytes(foreign.begin(), foreign.end()), host::Verdict::NotADocument,
         QAW_NOT_A_DOCUMENT " (no signature)"},
        {"header cut", writer::truncate(whole, 30), host::Verdict::Damaged,
         "the header is cut short"},
        {"no text left", writer::truncate(whole, 40), host::Verdict::Damaged,
         "no record's text is left in the file"},
    };
    for (const auto &c : cases) {
        const Result result = salvage(c.bytes);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().verdict, c.verdict) << c.name;
        EXPECT_EQ(result.error().reason, c.reason) << c.name;
    }
}

// In the writer's shape byte for byte; in those of other programs, with every record and
// the same text, laid out as the writer lays documents out.
TEST(Salvage, SoundDocumentComesBackWhole) {
    for (std::uint64_t key = 0; key < 40; ++key) {
        SCOPED_TRACE("shape " + std::to_string(key));
        const writer::Document document = qaw::test::inMixedShape(severalWindows(), key);
        const Bytes bytes = writer::build(document);
        const Result result = salvage(bytes);
        ASSERT_TRUE(result.ok()) << result.error().reason;
        EXPECT_FALSE(result->report.damaged()) << describe(result->report);
        if (document.shape == writer::FileShape{}) {
            EXPECT_EQ(result->image, bytes);
        } else {
            EXPECT_EQ(moduleText(result->image), moduleText(bytes));
            EXPECT_EQ(moduleText(result->image, render::Format::Events),
                      moduleText(bytes, render::Format::Events));
        }
    }
}

// Cut at every length: refused while no text byte is left, otherwise the module reads the
// image, its text is a prefix of the whole document's and holds every record whose text is
// whole in the file. Its calls are those of the whole document up to the end: no code took
// bytes that are not the document's. In the writer's shape and in one of another program
// that keeps the parts in the writer's order (a cut then ends the file in the same part) but
// holds random bytes wherever readers discard them.
class EveryTruncation : public testing::TestWithParam<bool> {};

TEST_P(EveryTruncation, Length) {
    writer::Document document = severalWindows();
    if (GetParam()) {
        document.shape = writer::foreignShape(5);
        document.shape.layoutPlace = writer::LayoutPlace::AfterTexts;
        document.shape.slack = 0;
        document.shape.shuffleWindows = false;
    }
    const Bytes whole = writer::build(document);
    const std::optional<std::string> wholeText = moduleText(whole);
    const std::optional<std::string> wholeCalls = moduleText(whole, render::Format::Events);
    ASSERT_TRUE(wholeText && wholeCalls);
    const std::size_t count = document.records.size();
    std::vector<std::string> prefixTexts;  // the text of the first k records
    for (std::size_t k = 0; k <= count; ++k) {
        prefixTexts.push_back(moduleText(writer::build(firstRecords(document, k))).value());
    }
    const std::size_t firstText = textStart(document, 0);

    std::size_t wholeRecords = 0;
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        while (wholeRecords < count && textStart(document, wholeRecords + 1) <= cut) {
            ++wholeRecords;
        }
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Result result = salvage(writer::truncate(whole, cut));
        ASSERT_EQ(result.ok(), cut > firstText) << result.error().reason;
        if (!result.ok()) continue;
        const std::optional<std::string> text = moduleText(result->image);
        ASSERT_TRUE(text) << "the module refuses the image";
        ASSERT_TRUE(wholeText->starts_with(*text));
        ASSERT_TRUE(text->starts_with(prefixTexts[wholeRecords])) << describe(result->report);
        const std::string calls =
            readUpToTheEnd(moduleText(result->image, render::Format::Events).value());
        ASSERT_TRUE(wholeCalls->starts_with(calls));
        ASSERT_EQ(result->report.recordsKnown, count);
        ASSERT_EQ(result->report.damaged(), cut < whole.size());
        ASSERT_EQ(result->report.layoutSupplied, cut < whole.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Salvage, EveryTruncation, testing::Bool(),
                         [](const auto &info) { return info.param ? "Foreign" : "Own"; });

// With the layout area before the texts, a cut keeps the stored record count, and salvage
// takes it: the entries of the texts lost to the cut are dropped, not read as anything else.
TEST(Salvage, CutBehindTheLayoutAreaKeepsTheCount) {
    writer::Document document = severalWindows();
    document.shape.layoutPlace = writer::LayoutPlace::BeforeTexts;
    document.shape.randomDiscarded = true;
    const Bytes whole = writer::build(document);
    const std::size_t count = document.records.size();
    const std::size_t firstText = textStart(document, 0) + writer::file::kLayoutAreaSize;
    for (const std::size_t cut :
         {firstText + 1, firstText + 700, (firstText + whole.size()) / 2, whole.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Result result = salvage(writer::truncate(whole, cut));
        ASSERT_TRUE(result.ok()) << result.error().reason;
        EXPECT_FALSE(result->report.recordCountSupplied) << describe(result->report);
        EXPECT_FALSE(result->report.layoutSupplied);
        EXPECT_EQ(result->report.recordsKnown, count);
        EXPECT_EQ(result->report.recordsRecovered + result->report.droppedPastEnd, count);
    }
}

// A text cut inside an escape code ends before the escape byte; a text cut inside the run of
// spaces that a code skips keeps the spaces it has.
TEST(Salvage, CutLeavesEscapeCodesWhole) {
    writer::Document document;
    writer::Record record;
    record.text.chars("ab").indent(3, 5).chars("  cd").center().chars("e").code(0x99);
    document.records.push_back(record);
    const Bytes whole = writer::build(document);
    const std::size_t text = textStart(document, 0);
    // text: a b FF 21 03 05 ' ' ' ' c d FF 41 e FF 99
    const struct {
        std::size_t kept;      // text bytes left in the file
        std::size_t salvaged;  // text bytes in the image
    } cases[] = {{1, 1}, {2, 2},   {3, 2},   {4, 2},   {5, 2},   {6, 6},   {7, 7},
                 {8, 8}, {10, 10}, {11, 10}, {12, 12}, {13, 13}, {14, 13}, {15, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE("kept " + std::to_string(c.kept));
        const Result result = salvage(writer::truncate(whole, text + c.kept));
        ASSERT_TRUE(result.ok()) << result.error().reason;
        EXPECT_EQ(result->report.textBytesRecovered, c.salvaged);
        EXPECT_EQ(result->report.recordsCut, c.salvaged < record.text.size() ? 1U : 0U);
        EXPECT_TRUE(moduleText(result->image));
    }
}

}  // namespace
}  // namespace qaw::salvage::test
