// Batches: parallel conversion, the closing summary, the report, and what is refused before
// anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "qaw/test/qaw_command.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Converts several documents in one run and checks that good ones survive a bad one, that names
// are formed properly, and that unsafe or impossible requests are refused before output is
// written. The markup made here and the text made by the next function are a pair: the first goes
// into a document, the second is what a text conversion must give back. The number in each makes
// documents differ, so outputs swapped between parallel jobs would be noticed. Runs where an input
// fails end with status 1, refused command lines with 2.
std::string markupOf(int n) {
    return "Document " + std::to_string(n) + " {b}in bold{/b}.\n\nIts second paragraph.\n";
}

// Must be kept in step with the markup above: the bold tags vanish and the blank line between
// paragraphs becomes a single newline. For 3 it gives "Document 3 in bold.", then the second
// paragraph on its own line.
std::string textOf(int n) {
    return "Document " + std::to_string(n) + " in bold.\nIts second paragraph.\n";
}

TEST(ConvertBatch, OneBadFileAmongGoodOnesFailsAloneAndIsReported) {
    const TempDir dir;
    std::vector<std::string> args = {"convert"};
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "doc" + std::to_string(n) + ".qaw";
        writeFile(dir / name, qaw::test::documentFromMarkup(markupOf(n)));
        args.push_back(dir / name);
        // The bad file goes in the middle, with three documents before it and three after, so
        // stopping at the first failure would show as missing outputs.
        if (n == 3) {
            writeFile(dir / "notes.qaw", "These are plain notes, not a document.\n");
            args.push_back(dir / "notes.qaw");
        }
    }
    // Three jobs for seven inputs, so work is shared out and jobs are reused. The test does not
    // create the output directory; the command has to.
    const std::vector<std::string> options = {"--to", "text", "--outdir", dir / "out",
                                              "-j",   "3",    "--report", dir / "report.jsonl"};
    args.insert(args.end(), options.begin(), options.end());
    const CommandResult result = runQaw(args);

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "qaw: " + (dir / "notes.qaw").string() +
                                         ": not-a-document: not a Q&A Write document: "))
        << result.err;
    // The bad file counts in the total: six converted and one failed make seven.
    EXPECT_TRUE(contains(result.err, "qaw: converted 6 of 7; 1 failed\n")) << result.err;
    std::vector<std::string> expected;
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "doc" + std::to_string(n) + ".txt";
        expected.push_back(name);
        EXPECT_EQ(qaw::test::readFile(dir / "out" / name), textOf(n)) << name;
    }
    // Nothing else: no output for the bad file and no temporary file left behind.
    std::vector<std::string> written;
    for (const auto &entry : std::filesystem::directory_iterator(dir / "out")) {
        written.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted first. The expected list is
    // already in that order because the numbers have one digit; doc10 would sort before doc2.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);

    // One JSON object a line, as the inputs finish, in any order.
    std::vector<nlohmann::json> report;
    // parse throws on a line that is not valid JSON, which fails the test.
    for (const std::string &line : qaw::test::lines(qaw::test::readFile(dir / "report.jsonl"))) {
        report.push_back(nlohmann::json::parse(line));
    }
    // The failed input has its line too, so the report has as many lines as there were inputs.
    ASSERT_EQ(report.size(), 7U);
    // Looks a line up by its input path, since the order of lines is not fixed. If none matches it
    // returns an empty object, so the value() calls below fall back to "" and fail as ordinary
    // expectations instead of throwing.
    const auto entryOf = [&](const std::string &input) {
        const auto found = std::find_if(report.begin(), report.end(), [&](const auto &entry) {
            return entry.at("input") == (dir / input).string();
        });
        return found == report.end() ? nlohmann::json::object() : *found;
    };
    const nlohmann::json first = entryOf("doc1.qaw");
    EXPECT_EQ(first.value("outcome", ""), "converted") << first;
    EXPECT_EQ(first.value("verdict", ""), "document") << first;
    // The key must be there and hold null. Testing contains first matters, because at() throws
    // when the key is missing.
    EXPECT_TRUE(first.contains("reason") && first.at("reason").is_null()) << first;
    EXPECT_EQ(first.value("output", ""), (dir / "out" / "doc1.txt").string()) << first;
    const nlohmann::json notes = entryOf("notes.qaw");
    EXPECT_EQ(notes.value("outcome", ""), "failed") << notes;
    EXPECT_EQ(notes.value("verdict", ""), "not-a-document") << notes;
    EXPECT_TRUE(notes.value("reason", "").starts_with("not a Q&A Write document: ")) << notes;
    // The tool and module details belong on each line, that of the failed input included.
    for (const nlohmann::json &entry : report) {
        EXPECT_EQ(entry.value("tool_version", ""), QAW_VERSION) << entry;
        EXPECT_EQ(entry.value("module_format", ""), "Q&A Write") << entry;
        EXPECT_TRUE(entry.contains("module_build") && entry.at("module_build").is_string())
            << entry;
    }
}

TEST(ConvertBatch, EveryFormatGetsItsExtension) {
    const TempDir dir;
    writeFile(dir / "a.qaw", qaw::test::documentFromMarkup(markupOf(1)));
    writeFile(dir / "b.qaw", qaw::test::documentFromMarkup(markupOf(2)));
    const struct {
        const char *format;
        const char *extension;
    } formats[] = {{"text", ".txt"}, {"html", ".html"}, {"odt", ".odt"}, {"events", ".jsonl"}};
    for (const auto &f : formats) {
        // Each format gets a directory of its own, so a file from an earlier round cannot satisfy
        // the check on a later one.
        const CommandResult result = runQaw({"convert", dir / "a.qaw", dir / "b.qaw", "--to",
                                             f.format, "--outdir", dir / f.format});
        EXPECT_EQ(result.status, 0) << f.format << ": " << result.err;
        EXPECT_TRUE(contains(result.err, "converted 2 of 2; 0 failed")) << result.err;
        for (const char *stem : {"a", "b"}) {
            const auto path = dir / f.format / (std::string(stem) + f.extension);
            EXPECT_FALSE(qaw::test::readFile(path).empty()) << path;
        }
    }
}

TEST(ConvertBatch, TwoInputsWithOneOutputNameAreRefusedBeforeAnyWriting) {
    const TempDir dir;
    std::filesystem::create_directories(dir / "january");
    std::filesystem::create_directories(dir / "february");
    writeFile(dir / "first.qaw", qaw::test::documentFromMarkup(markupOf(1)));
    writeFile(dir / "january" / "minutes.qaw", qaw::test::documentFromMarkup(markupOf(2)));
    writeFile(dir / "february" / "minutes.qaw", qaw::test::documentFromMarkup(markupOf(3)));
    // Both minutes.qaw files would become out/minutes.txt. The harmless first.qaw leads the list
    // on purpose: if names were checked one input at a time, it would already have been converted
    // when the clash was found.
    const CommandResult result =
        runQaw({"convert", dir / "first.qaw", dir / "january" / "minutes.qaw",
                dir / "february" / "minutes.qaw", "--outdir", dir / "out"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(contains(result.err, (dir / "out" / "minutes.txt").string())) << result.err;
    EXPECT_TRUE(contains(result.err, "nothing was written")) << result.err;
    // Not even the output directory may have been created.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(ConvertBatch, AnOutputThatIsAnInputIsRefused) {
    const TempDir dir;
    const std::vector<std::uint8_t> document = qaw::test::documentFromMarkup(markupOf(1));
    writeFile(dir / "a.qaw", document);
    writeFile(dir / "a.txt", document);  // a document whose name looks like an output
    // A second name for the same file. Comparing paths would not reveal it; the file's identity on
    // disk has to be compared.
    std::filesystem::create_hard_link(dir / "a.qaw", dir / "link.qaw");
    // The fourth and fifth rows turn on the name derived from the stem: with text as the default,
    // a.txt maps onto itself, and a.qaw maps onto a.txt, which is the other input.
    const struct {
        const char *label;
        std::vector<std::string> args;
    } cases[] = {
        {"the same path", {"convert", dir / "a.qaw", "-o", dir / "a.qaw"}},
        {"another spelling", {"convert", dir / "a.qaw", "-o", dir / "." / "a.qaw"}},
        {"a hard link", {"convert", dir / "a.qaw", "-o", dir / "link.qaw"}},
        {"stem and extension", {"convert", dir / "a.txt", "--outdir", dir.path()}},
        {"another input", {"convert", dir / "a.qaw", dir / "a.txt", "--outdir", dir.path()}},
        {"the report", {"convert", dir / "a.qaw", "-o", "-", "--report", dir / "a.qaw"}},
    };
    for (const auto &c : cases) {
        const CommandResult result = runQaw(c.args);
        EXPECT_EQ(result.status, 2) << c.label;
        EXPECT_TRUE(contains(result.err, "would overwrite")) << c.label << ": " << result.err;
        // This matters most for the report row, which sends the document to stdout: no text there
        // means the refusal came before the conversion started.
        EXPECT_EQ(result.out, "") << c.label;
    }
    // The inputs are compared byte for byte after all the rows, since a refusal that came too late
    // could already have emptied one.
    EXPECT_EQ(qaw::test::readFile(dir / "a.qaw"), std::string(document.begin(), document.end()));
    EXPECT_EQ(qaw::test::readFile(dir / "a.txt"), std::string(document.begin(), document.end()));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.qaw", "a.txt", "link.qaw"}));
}

TEST(ConvertBatch, CommandLinesThatCannotBeCarriedOutAreUsageErrors) {
    const TempDir dir;
    writeFile(dir / "a.qaw", qaw::test::documentFromMarkup(markupOf(1)));
    writeFile(dir / "b.qaw", qaw::test::documentFromMarkup(markupOf(2)));
    // Most rows are sound but for the fault in their label; several use "-o -" so that a missing
    // output is not a second reason to refuse. The last row passes no arguments at all.
    const struct {
        const char *label;
        std::vector<std::string> args;
    } cases[] = {
        {"two inputs, no output", {"convert", dir / "a.qaw", dir / "b.qaw"}},
        {"ODT with no output named", {"convert", dir / "a.qaw", "-t", "odt"}},
        {"--resume without --report", {"convert", dir / "a.qaw", "--resume", "-o", "-"}},
        {"--keep-tree without --outdir", {"convert", dir / "a.qaw", "--keep-tree", "."}},
        {"several inputs, one output", {"convert", dir / "a.qaw", dir / "b.qaw", "-o", "x.txt"}},
        {"unknown format", {"convert", dir / "a.qaw", "--to", "pdf", "-o", "-"}},
        {"both -o and --outdir", {"convert", dir / "a.qaw", "-o", "-", "--outdir", dir.path()}},
        {"no jobs", {"convert", dir / "a.qaw", "-o", "-", "-j", "0"}},
        {"no input", {"convert", "-o", "-"}},
        {"unknown option", {"convert", dir / "a.qaw", "-o", "-", "--fast"}},
        {"unknown command", {"translate", dir / "a.qaw"}},
        {"no command", {}},
    };
    for (const auto &c : cases) {
        const CommandResult result = runQaw(c.args);
        EXPECT_EQ(result.status, 2) << c.label << ": " << result.err;
        // The wording differs from row to row, so it is enough here that something is said. The
        // exact text for a bad -j is checked in the command line tests.
        EXPECT_FALSE(result.err.empty()) << c.label;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.qaw", "b.qaw"}));
}

}  // namespace
