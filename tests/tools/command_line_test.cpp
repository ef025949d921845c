// What a new user meets first on the command line: the format taken from the output's name,
// -j's limits and default, a directory given without -r, and names that hold control
// characters or bytes that are not UTF-8 in check's plain output.
#include <gtest/gtest.h>

#include <thread>

#include "qaw/test/qaw_command.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::readFile;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Checks the choices qaw makes from the command line alone, and how it prints awkward file names.
// Three of the tests run convert: they pair output names with --to, give bad values to -j, and
// pass a directory without -r. The last runs check on names that would break a line or a terminal.
// Sound documents are all built from this one markup, whose first sentence doubles as the mark of
// a plain text output.
const char *const kMarkup = "A first paragraph.\n\nA second one.\n";

TEST(CommandLine, TheFormatComesFromTheOutputsNameUnlessToSaysOtherwise) {
    const TempDir dir;
    writeFile(dir / "in.qaw", qaw::test::documentFromMarkup(kMarkup));
    // Names with an unknown extension or none give text and accept any --to, while a known
    // extension refuses a different format. The extension is matched without regard to case, as
    // OUT.HTML shows. A row with a null begins must fill both elements of to, because the error
    // check reads c.to[1].
    const struct {
        std::vector<std::string> to;  // --to and its value, or nothing
        const char *output;
        int status;
        const char *begins;  // the output's first bytes; nullptr: refused, nothing written
    } cases[] = {
        {{}, "out.odt", 0, "PK"},
        {{}, "OUT.HTML", 0, "<!DOCTYPE html>"},
        {{}, "out.jsonl", 0, "{\"routine\""},
        {{}, "out.txt", 0, "A first paragraph.\n"},
        {{}, "out.data", 0, "A first paragraph.\n"},
        {{}, "no-extension", 0, "A first paragraph.\n"},
        {{"--to", "txt"}, "out.txt", 0, "A first paragraph.\n"},
        {{"-t", "odt"}, "out.data", 0, "PK"},
        {{"--to", "html"}, "out.odt", 2, nullptr},
        {{"--to", "odt"}, "out.txt", 2, nullptr},
        {{"--to", "events"}, "out.html", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {"convert", dir / "in.qaw", "-o", dir / c.output};
        args.insert(args.end(), c.to.begin(), c.to.end());
        const CommandResult result = runQaw(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.begins == nullptr) {
            EXPECT_TRUE(contains(result.err,
                                 "--to " + c.to[1] + " contradicts the output's name " + c.output))
                << result.err;
            EXPECT_FALSE(std::filesystem::exists(dir / c.output));
        } else {
            // An ODT file is a ZIP archive, hence the "PK" at its start.
            EXPECT_TRUE(readFile(dir / c.output).starts_with(c.begins));
        }
        // Names come back in later rows: the first row writes out.odt, and a refused row then
        // expects out.odt not to exist. Without this the earlier output would fail that check.
        // Removing a file that is not there is no error.
        std::filesystem::remove(dir / c.output);
    }
}

TEST(CommandLine, JobsAreAWholeNumberOfOneOrMore) {
    const TempDir dir;
    writeFile(dir / "in.qaw", qaw::test::documentFromMarkup(kMarkup));
    // The last value is a whole number but too large for 64 bits, and it must be refused like the
    // others, not wrapped or clamped. "-1" has to be read as the value of -j, not as another
    // option.
    for (const char *jobs : {"0", "-1", "two", "99999999999999999999999"}) {
        const CommandResult result =
            runQaw({"convert", "-j", jobs, dir / "in.qaw", "-o", dir / "out.txt"});
        EXPECT_EQ(result.status, 2);
        // The message names the long option although -j was typed. at(0) throws if stderr is
        // empty, which fails the test.
        EXPECT_EQ(qaw::test::lines(result.err).at(0),
                  std::string("qaw: usage: --jobs: '") + jobs +
                      "' is not a number of documents, 1 or more");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
    }
    const CommandResult help = runQaw({"convert", "--help"});
    EXPECT_EQ(help.status, 0);
    // hardware_concurrency may return 0 when the count is unknown, and the help is then expected
    // to say 1.
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    EXPECT_TRUE(
        contains(help.out, "(default: one per processor, " + std::to_string(processors) + " here)"))
        << help.out;
}

TEST(CommandLine, ADirectoryWithoutRecursiveNamesTheOption) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "archive");
    const CommandResult result = runQaw({"convert", dir / "archive", "-o", dir / "out.txt"});
    // Status 1, not 2: the directory counts as an input that failed, not as a usage error.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(qaw::test::lines(result.err).at(0),
              "qaw: " + (dir / "archive").string() +
                  ": is a directory (-r converts the documents under it)");
}

// One line a file whatever its name holds, escaped as the JSON output escapes it.
TEST(CommandLine, CheckShowsEachNameOnOneLine) {
    const TempDir dir;
    // A lone byte E9 is not valid UTF-8 and is shown as U+FFFD, the bytes EF BF BD, while the
    // valid pair C3 A9 passes unchanged. Backslashes are doubled, so a real newline and a name
    // that spells out "\n" stay distinct. Double quotes are left as they are.
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"two\nlines.qaw", "two\\nlines.qaw"},
        {"tab\there.qaw", "tab\\there.qaw"},
        {"esc\x1B.qaw", "esc\\u001b.qaw"},
        {"caf\xE9.qaw", "caf\xEF\xBF\xBD.qaw"},
        {"back\\slash \"quoted\".qaw", "back\\\\slash \"quoted\".qaw"},
        {"plain caf\xC3\xA9.qaw", "plain caf\xC3\xA9.qaw"},
    };
    for (const auto &c : cases) {
        writeFile(dir / c.name, qaw::test::documentFromMarkup(kMarkup));
        const CommandResult result = runQaw({"check", dir / c.name});
        EXPECT_EQ(result.status, 0) << result.err;
        // The expected line is put together as a string, because the shown form is no longer the
        // file's real name.
        EXPECT_EQ(result.out, dir.path().string() + "/" + c.shown + ": document\n");
    }
    // The same escaping must hold for errors on stderr, or the name would split the message in
    // two.
    const CommandResult missing = runQaw({"check", dir / "gone\n.qaw"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "qaw: " + dir.path().string() + "/gone\\n.qaw: No such file or directory\n");
}

}  // namespace
