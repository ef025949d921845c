// Salvage as a user meets it: convert --salvage, qaw salvage and check on a document cut
// short, on one too damaged to recover, and alongside a sound one.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

#include "qaw/test/qaw_command.h"
#include "qaw/writer/document.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::readFile;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

class SalvageCommand : public testing::Test {
  protected:
    void SetUp() override {
        const std::string whole = readFile(qaw::test::samplePath("long"));
        writeFile(dir_ / "cut.qaw", whole.substr(0, 15000));  // the layout area and the count lost
        // Thirty bytes end inside the 38-byte header, so neither an index entry nor any text is
        // left.
        writeFile(dir_ / "header.qaw", whole.substr(0, 30));  // nothing left to recover
        std::string zeros = whole;  // the same cut, then zeros to the old size
        // The sample must be longer than 15000 bytes: substr would quietly return all of a shorter
        // one, but this iterator would point past its end.
        std::fill(zeros.begin() + 15000, zeros.end(), '\0');
        writeFile(dir_ / "zeros.qaw", zeros);
        const CommandResult converted =
            runQaw({"convert", qaw::test::samplePath("long"), "-o", dir_ / "whole.txt"});
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
        // compares against a missing whole.txt.
        ASSERT_EQ(converted.status, 0) << converted.err;
    }
    std::string path(const char *name) const { return dir_ / name; }
    TempDir dir_;
};

// "recovered R of K records and B of T bytes of text" as the four numbers.
std::vector<std::string> figures(const std::string &line) {
    // The pattern is compiled once. Its groups are, in order, records recovered, records known,
    // text bytes recovered and text bytes known, and the wording must match the message exactly.
    static const std::regex pattern(
        "recovered ([0-9]+) of ([0-9]+) records and ([0-9]+) of ([0-9]+) bytes of text");
    std::smatch match;
    if (!std::regex_search(line, match, pattern)) return {};
    // match[0] is the whole phrase, so the four numbers start at 1. They are copied into strings
    // here, before the match goes out of use.
    return {match[1], match[2], match[3], match[4]};
}

TEST_F(SalvageCommand, ConvertRefusesWithoutItAndSalvagesWithIt) {
    const CommandResult refused = runQaw({"convert", path("cut.qaw"), "-o", path("cut.txt")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "--salvage")) << refused.err;
    // A refused input must leave no output file, and the salvage run below then writes to that
    // same path.
    EXPECT_FALSE(std::filesystem::exists(path("cut.txt")));

    const CommandResult salvaged = runQaw({"convert", "--salvage", path("cut.qaw"), "-o",
                                           path("cut.txt"), "--report", path("report.jsonl")});
    EXPECT_EQ(salvaged.status, 1);  // not every input converted whole
    const std::string text = readFile(path("cut.txt"));
    EXPECT_GT(text.size(), 5000U);
    // Salvage of a cut file must give a prefix of the sound text. An empty text would pass this
    // test too, hence the size check before it.
    EXPECT_TRUE(readFile(path("whole.txt")).starts_with(text));
    ASSERT_TRUE(contains(salvaged.err,
                         path("cut.qaw") + ": salvaged: wrote what salvage recovers: recovered "))
        << salvaged.err;
    const std::vector<std::string> said = figures(salvaged.err);
    // The indexing below needs all four entries, so the test stops here when the phrase was not
    // found.
    ASSERT_EQ(said.size(), 4U);
    EXPECT_EQ(said[1], "401");
    EXPECT_TRUE(contains(salvaged.err, "supplied: a plain page layout"));

    // One input gives one report line, so the whole file parses as a single JSON value.
    const nlohmann::json report = nlohmann::json::parse(readFile(path("report.jsonl")));
    EXPECT_EQ(report.value("outcome", ""), "salvaged") << report;
    EXPECT_EQ(report.value("verdict", ""), "damaged") << report;
    // The report must carry the same numbers as the message on standard error: said[0] is the
    // records recovered and said[2] the text bytes.
    EXPECT_EQ(report.value("records_recovered", 0), std::stoi(said[0])) << report;
    EXPECT_EQ(report.value("records_known", 0), 401) << report;
    EXPECT_EQ(report.value("text_bytes_recovered", 0), std::stoi(said[2])) << report;
    const CommandResult summary = runQaw({"report", path("report.jsonl")});
    EXPECT_TRUE(contains(summary.out, "salvaged: 1\n")) << summary.out;
    EXPECT_TRUE(contains(summary.out, "salvaged: " + path("cut.qaw") + ": recovered " + said[0]))
        << summary.out;
}

// The module opens a document whose layout area became zeros, and finds no record in it: it
// is damaged, refused whole with the hint, and salvage reads it as it reads the cut.
TEST_F(SalvageCommand, ZeroFilledTailIsReadAsTheCut) {
    const CommandResult refused = runQaw({"convert", path("zeros.qaw"), "-o", path("z.txt")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "damaged: the layout area at offset ")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "zero-filled tail")) << refused.err;
    EXPECT_TRUE(contains(refused.err, "--salvage")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("z.txt")));

    EXPECT_EQ(runQaw({"convert", "--salvage", path("zeros.qaw"), "-o", path("z.txt")}).status, 1);
    runQaw({"convert", "--salvage", path("cut.qaw"), "-o", path("cut.txt")});
    // The zeros add nothing to what salvage finds: both files hold the same first 15000 bytes, so
    // both texts must be equal.
    EXPECT_EQ(readFile(path("z.txt")), readFile(path("cut.txt")));
    const CommandResult check = runQaw({"check", path("zeros.qaw")});
    EXPECT_TRUE(check.out.starts_with(path("zeros.qaw") + ": damaged: ")) << check.out;
    EXPECT_EQ(figures(check.out).size(), 4U) << check.out;
}

TEST_F(SalvageCommand, BatchesCountSalvagedAndFailedApart) {
    const CommandResult batch =
        runQaw({"convert", "--salvage", qaw::test::samplePath("letter"), path("cut.qaw"),
                path("header.qaw"), "--outdir", path("out")});
    EXPECT_EQ(batch.status, 1);
    // Three inputs fall into three separate counts: letter is converted, cut.qaw is salvaged and
    // header.qaw fails. The salvaged one is not counted among the converted.
    EXPECT_TRUE(contains(batch.err, "converted 1 of 3; 1 failed; 1 salvaged")) << batch.err;
    EXPECT_TRUE(contains(batch.err, "salvage recovers nothing: the header is cut short"));
    // The list holds the four fixture files and the output directory, so a stray temporary file
    // left beside the inputs would fail the comparison.
    EXPECT_EQ(dir_.entries(),
              (std::vector<std::string>{"cut.qaw", "header.qaw", "out", "whole.txt", "zeros.qaw"}));
    EXPECT_TRUE(std::filesystem::exists(path("out/cut.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("out/header.txt")));
}

TEST_F(SalvageCommand, CheckSaysWhatSalvageWouldRecover) {
    const CommandResult check = runQaw({"check", path("cut.qaw"), path("header.qaw")});
    EXPECT_EQ(check.status, 1);
    const std::vector<std::string> lines = qaw::test::lines(check.out);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with(path("cut.qaw") + ": damaged: ")) << lines[0];
    EXPECT_EQ(figures(lines[0]).size(), 4U) << lines[0];
    EXPECT_TRUE(contains(lines[1], "salvage recovers nothing: the header is cut short"))
        << lines[1];

    const CommandResult json = runQaw({"check", "--json", path("cut.qaw"), path("header.qaw")});
    std::vector<nlohmann::json> objects;
    for (const std::string &line : qaw::test::lines(json.out)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0].value("salvageable", false), true) << objects[0];
    EXPECT_EQ(objects[0].value("records_known", 0), 401) << objects[0];
    // The default given to value() is the opposite of the expected answer here and for objects[0],
    // so a missing key fails instead of passing unnoticed.
    EXPECT_EQ(objects[1].value("salvageable", true), false) << objects[1];
}

// The repaired document is a document: check says so, and it converts to what convert
// --salvage gives. A sound document comes back the same; the input is never the output.
TEST_F(SalvageCommand, SalvageCommandWritesASoundDocument) {
    const CommandResult salvaged = runQaw({"salvage", path("cut.qaw"), "-o", path("fixed.qaw")});
    // Status 1 reports that the input was damaged, even though a repaired document has been
    // written.
    EXPECT_EQ(salvaged.status, 1);
    EXPECT_EQ(figures(salvaged.err).size(), 4U) << salvaged.err;
    EXPECT_EQ(runQaw({"check", path("fixed.qaw")}).out, path("fixed.qaw") + ": document\n");
    ASSERT_EQ(runQaw({"convert", path("fixed.qaw"), "-o", path("fixed.txt")}).status, 0);
    runQaw({"convert", "--salvage", path("cut.qaw"), "-o", path("cut.txt")});
    EXPECT_EQ(readFile(path("fixed.txt")), readFile(path("cut.txt")));

    const CommandResult sound =
        runQaw({"salvage", qaw::test::samplePath("long"), "-o", path("same.qaw")});
    EXPECT_EQ(sound.status, 0) << sound.err;
    // With nothing to mend, the output must equal the input byte for byte, not merely convert to
    // the same text.
    EXPECT_EQ(readFile(path("same.qaw")), readFile(qaw::test::samplePath("long")));

    const std::string before = readFile(path("cut.qaw"));
    // Naming the input as the output gives status 2, apart from the 1 used for damage, and the
    // bytes read beforehand show that the file was left untouched.
    EXPECT_EQ(runQaw({"salvage", path("cut.qaw"), "-o", path("cut.qaw")}).status, 2);
    EXPECT_EQ(readFile(path("cut.qaw")), before);
    const CommandResult nothing = runQaw({"salvage", path("header.qaw"), "-o", path("h.qaw")});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_FALSE(std::filesystem::exists(path("h.qaw")));
}

}  // namespace
