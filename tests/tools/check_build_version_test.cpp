// qaw check, qaw build and qaw --version.
#include <gtest/gtest.h>

#include <regex>

#include "qaw/test/qaw_command.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Checks how qaw tells documents from other files, how it builds a document from markup, and what
// --version prints. The fixture writes one sound document and three files that are spoiled or
// foreign, and its two tests put them through the plain and the JSON form of the same command. The
// build tests stand apart, each with its own directory: one converts the built document back to
// text, the other checks that bad sources leave an earlier output alone. Most results are compared
// as whole strings, so a change of wording or key order in the output has to be made here too.
class Check : public ::testing::Test {
  protected:
    void SetUp() override {
        const qaw::writer::Document doc = qaw::writer::parseMarkup("Minutes of the meeting.\n");
        writeFile(dir_ / "minutes.qaw", qaw::writer::build(doc));
        qaw::writer::Damage signature;
        // Only the two signature bytes change, so the rest of the file is still a well-formed
        // document and the verdict rests on the signature alone.
        signature.signature = {{'X', 'X'}};
        writeFile(dir_ / "other.qaw", qaw::writer::build(doc, signature));
        qaw::writer::Damage truncated;
        // Forty bytes keep the signature and the layout offsets at 27 and 31 but not the layout
        // area those point to, at 74. That makes the file damaged, not foreign.
        truncated.truncateAt = 40;
        writeFile(dir_ / "cut.qaw", qaw::writer::build(doc, truncated));
        // A near miss: offset 2 does hold 'W', but offset 3 holds a space where 'P' is needed.
        writeFile(dir_ / "notes.txt", "TBW is not enough.\n");
    }
    // Only joins the name to the directory, so it also serves for gone.qaw, which is never
    // created.
    std::string path(const char *name) const { return dir_ / name; }
    // Google Test makes a new fixture object for each test, so each starts with a fresh directory
    // and files of its own.
    TempDir dir_;
};

TEST_F(Check, TellsDocumentsFromTheRestWithoutGuessing) {
    const CommandResult one = runQaw({"check", path("minutes.qaw"), qaw::test::samplePath("long")});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, path("minutes.qaw") + ": document\n" +
                           qaw::test::samplePath("long").string() + ": document\n");

    // One sound document does not rescue the status: it is 1 as soon as some input is not a
    // document. The run still goes on to the end and answers for all five.
    const CommandResult mixed = runQaw({"check", path("minutes.qaw"), path("other.qaw"),
                                        path("cut.qaw"), path("notes.txt"), path("gone.qaw")});
    EXPECT_EQ(mixed.status, 1);
    // Shared by other.qaw and notes.txt, which fail in the same way although one of them is
    // otherwise a real document.
    const std::string noSignature =
        ": not-a-document: not a Q&A Write document: offsets 2 and 3 do not hold its signature "
        "'W' 'P'\n";
    // Verdicts go to stdout in the order of the arguments. The missing file has no verdict and
    // appears only on stderr, below.
    EXPECT_EQ(mixed.out, path("minutes.qaw") + ": document\n" + path("other.qaw") + noSignature +
                             path("cut.qaw") +
                             ": damaged: the layout area at offset 74 (the sum of the layout "
                             "offsets at offsets 27 and 31) runs past the end of the file at "
                             "offset 40; salvage recovers nothing: no record's text is left in "
                             "the file\n" +
                             path("notes.txt") + noSignature);
    EXPECT_EQ(mixed.err, "qaw: " + path("gone.qaw") + ": No such file or directory\n");
}

TEST_F(Check, JsonLinesCarryVerdictFormatAndRegistryId) {
    const CommandResult result = runQaw({"check", "--json", path("minutes.qaw"), path("other.qaw"),
                                         path("cut.qaw"), path("gone.qaw")});
    EXPECT_EQ(result.status, 1);
    // The keys vary with the verdict: "pronom" is present where the signature was found, even in
    // the damaged file, and absent otherwise. "reason" is left out for a sound document. Unlike
    // the plain output, the missing file gets a line here too, with the verdict "unreadable".
    const std::vector<std::string> expected = {
        R"({"path":")" + path("minutes.qaw") +
            R"(","verdict":"document","format":"Q&A Write","pronom":"fmt/1045","warnings":[]})",
        R"({"path":")" + path("other.qaw") +
            R"(","verdict":"not-a-document","format":null,"reason":"not a Q&A Write document: )"
            R"(offsets 2 and 3 do not hold its signature 'W' 'P'","warnings":[]})",
        // The signature is there, but the file is cut: damaged, with the reason and the place
        // it names.
        R"({"path":")" + path("cut.qaw") +
            R"(","verdict":"damaged","format":null,"pronom":"fmt/1045","reason":"the layout )"
            R"x(area at offset 74 (the sum of the layout offsets at offsets 27 and 31) runs )x"
            R"(past the end of the file at offset 40","offset":27,"salvageable":false,)"
            R"("salvage_refusal":)"
            R"("no record's text is left in the file","warnings":[]})",
        R"({"path":")" + path("gone.qaw") +
            R"(","verdict":"unreadable","format":null,"reason":"No such file or directory",)"
            R"("warnings":[]})",
    };
    // Whole lines are compared, so the order of keys and the absence of a key are both part of
    // what is checked.
    EXPECT_EQ(qaw::test::lines(result.out), expected);
}

TEST(Build, ThenConvertGivesBackTheMarkupsText) {
    const TempDir dir;
    // The source covers the cases where text and markup differ: a comment line that must vanish,
    // styles that leave no trace in plain text, a tab, a line break, a page break, and a paragraph
    // spread over two source lines.
    writeFile(dir / "memo.markup",
              "@# A memo.\n"
              "{center}{b}Memo{/b}\n"
              "\n"
              "To:{tab}All staff{p}\n"
              "From:{tab}The office\n"
              "\n"
              "The canteen is closed on Friday. Bring a packed lunch,\n"
              "or try the caf\xC3\xA9 across the road{page}\n"
              "\n"
              "{i}Thank you.{/i}\n");
    const CommandResult built = runQaw({"build", dir / "memo.markup", "-o", dir / "memo.qaw"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"memo.markup", "memo.qaw"}));
    // An output of "-" means stdout, so no third file is made.
    const CommandResult text = runQaw({"convert", dir / "memo.qaw", "-o", "-"});
    EXPECT_EQ(text.status, 0) << text.err;
    // A newline inside a paragraph counts as a space. That joins "lunch," and "or", and it also
    // puts the space before "From:", because {p} breaks the line first and the source newline
    // follows it. {page} becomes a form feed.
    EXPECT_EQ(text.out,
              "Memo\n"
              "To:\tAll staff\n"
              " From:\tThe office\n"
              "The canteen is closed on Friday. Bring a packed lunch, or try the caf\xC3\xA9 "
              "across the road\f\n"
              "Thank you.\n");
}

TEST(Build, BadSourcesAreNamedAndWriteNothing) {
    const TempDir dir;
    writeFile(dir / "broken.markup", "Fine first line.\n\nThen {bold}trouble.\n");
    writeFile(dir / "old.qaw", "an earlier file");
    // Status 1 is for a source that cannot be used, 2 for a command line that is refused. The
    // third case names the broken markup as its own output and expects 2, so the overwrite check
    // must win over the markup error.
    const struct {
        const char *label;
        std::vector<std::string> args;
        int status;
        std::string error;
    } cases[] = {
        {"markup error",
         {"build", dir / "broken.markup", "-o", dir / "old.qaw"},
         1,
         "qaw: " + (dir / "broken.markup").string() + ": line 3: unknown tag {bold}\n"},
        {"missing source",
         {"build", dir / "none.markup", "-o", dir / "old.qaw"},
         1,
         "qaw: " + (dir / "none.markup").string() + ": No such file or directory\n"},
        {"output is the source",
         {"build", dir / "broken.markup", "-o", dir / "broken.markup"},
         2,
         "would overwrite the source"},
        {"no output", {"build", dir / "broken.markup"}, 2, "-o"},
    };
    for (const auto &c : cases) {
        const CommandResult result = runQaw(c.args);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_TRUE(contains(result.err, c.error)) << c.label << ": " << result.err;
    }
    // Two of the cases name this file as their output, and it must hold its old bytes after both.
    EXPECT_EQ(qaw::test::readFile(dir / "old.qaw"), "an earlier file");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"broken.markup", "old.qaw"}));
}

// No --module is given, so the second line describes the module the tool finds by itself. The
// pattern lets a day below 10 be padded with a space.
TEST(Version, NamesTheToolAndTheModulesOwnAnswers) {
    const CommandResult result = runQaw({"--version"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = qaw::test::lines(result.out);
    // An assertion, because the checks below index both lines.
    ASSERT_EQ(lines.size(), 2U) << result.out;
    // QAW_VERSION must be a string literal, since it is joined to "qaw " at compile time.
    EXPECT_EQ(lines[0], "qaw " QAW_VERSION);
    // The build stamp is VwGetInfo 8 and 9: "Mmm dd yyyy" and "hh:mm:ss".
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(module .*libqawfilter\.so.*: Q&A Write, built )"
                                              R"([A-Z][a-z]{2} [ 0-9]\d \d{4} \d{2}:\d{2}:\d{2})")))
        << lines[1];
}

}  // namespace
