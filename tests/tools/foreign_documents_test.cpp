// Documents that no writer of ours laid out, found and judged by their format alone: bytes
// 0-1 hold 01 02 and every other byte the format discards is random, the parts stand where
// another program might have put them, and the files are named without .qaw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qaw/test/qaw_command.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::readFile;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Seventy paragraphs: two windows of the index, so that the layout area may lie between them.
std::string markup(int document) {
    std::string source;
    for (int p = 0; p < 70; ++p) {
        source += "Document " + std::to_string(document) + ", paragraph " + std::to_string(p) +
                  ": {b}minutes{/b} kept for the archive.\n\n";
    }
    return source;
}

std::vector<std::uint8_t> foreignDocument(int document, std::uint64_t seed) {
    qaw::writer::Document doc = qaw::writer::parseMarkup(markup(document));
    doc.shape = qaw::writer::foreignShape(seed);
    std::vector<std::uint8_t> bytes = qaw::writer::build(doc);
    bytes[0] = 0x01;
    bytes[1] = 0x02;
    return bytes;
}

std::string plainText(int document) {
    const TempDir dir;
    writeFile(dir / "own.qaw", qaw::writer::build(qaw::writer::parseMarkup(markup(document))));
    const CommandResult result = runQaw({"convert", dir / "own.qaw", "--to", "text", "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

struct Case {
    std::uint64_t seeds[2];
};

// Each case: two sound documents in shapes drawn from its seeds, then the same cut in half.
const Case kCases[] = {{{1, 2}}, {{3, 4}}, {{5, 6}}, {{7, 8}}, {{9, 10}}, {{11, 12}}};
const char *const kNames[] = {"minutes", "letter.dat"};

TEST(ForeignDocuments, RecursiveCheckAndSalvageGoByTheFormat) {
    const std::string whole[] = {plainText(0), plainText(1)};
    for (const Case &c : kCases) {
        SCOPED_TRACE("seeds " + std::to_string(c.seeds[0]) + ", " + std::to_string(c.seeds[1]));
        const TempDir dir;
        std::filesystem::create_directories(dir / "sound" / "sub");
        std::filesystem::create_directories(dir / "cut");
        for (int d = 0; d < 2; ++d) {
            const std::vector<std::uint8_t> bytes = foreignDocument(d, c.seeds[d]);
            ASSERT_EQ(bytes[0], 0x01);
            writeFile(dir / "sound" / (d == 0 ? "" : "sub") / kNames[d], bytes);
            writeFile(dir / "cut" / kNames[d],
                      std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        }
        const std::string sound[] = {dir / "sound" / kNames[0], dir / "sound" / "sub" / kNames[1]};
        const std::string cut[] = {dir / "cut" / kNames[0], dir / "cut" / kNames[1]};

        const CommandResult converted = runQaw(
            {"convert", "-r", dir / "sound", "--to", "text", "--outdir", dir / "out", "--no-sync"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(readFile(dir / "out" / "minutes.txt"), whole[0]);
        EXPECT_EQ(readFile(dir / "out" / "sub" / "letter.txt"), whole[1]);

        const CommandResult checked = runQaw({"check", sound[0], sound[1]});
        EXPECT_EQ(checked.status, 0) << checked.err;
        EXPECT_EQ(checked.out, sound[0] + ": document\n" + sound[1] + ": document\n");

        const CommandResult checkedCut = runQaw({"check", "--json", cut[0], cut[1]});
        EXPECT_EQ(checkedCut.status, 1);
        for (const std::string &line : qaw::test::lines(checkedCut.out)) {
            EXPECT_TRUE(contains(line, "\"verdict\":\"damaged\"")) << line;
            EXPECT_TRUE(contains(line, "\"salvageable\":true")) << line;
        }
        EXPECT_EQ(qaw::test::lines(checkedCut.out).size(), 2U) << checkedCut.out;

        const CommandResult refused =
            runQaw({"convert", "-r", dir / "cut", "--to", "text", "--outdir", dir / "refused"});
        EXPECT_EQ(refused.status, 1);
        for (const std::string &name : cut) {
            EXPECT_TRUE(contains(refused.err, name + ": damaged")) << refused.err;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "refused" / "minutes.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "refused" / "letter.txt"));

        const CommandResult salvaged = runQaw({"convert", "-r", dir / "cut", "--salvage", "--to",
                                               "text", "--outdir", dir / "salvaged"});
        EXPECT_EQ(salvaged.status, 1);
        const std::string outputs[] = {"minutes.txt", "letter.txt"};
        for (int d = 0; d < 2; ++d) {
            EXPECT_TRUE(contains(salvaged.err, cut[d] + ": salvaged")) << salvaged.err;
            const std::string text = readFile(dir / "salvaged" / outputs[d]);
            // The first paragraph always lies in the first half, and less than the whole is left.
            EXPECT_EQ(qaw::test::lines(text).at(0), qaw::test::lines(whole[d]).at(0));
            EXPECT_LT(text.size(), whole[d].size());
        }
    }
}

}  // namespace
