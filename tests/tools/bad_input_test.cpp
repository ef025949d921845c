// Bad input gets a clear error, a non-zero status, and loses nothing: no partial output,
// and an earlier output stays whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "qaw/test/qaw_command.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Runs the qaw command on inputs, modules and output targets it cannot use, and checks the exit
// status, the error text and what is left on disk. The files come from two builders that spoil a
// document on purpose, or from kMarkup built whole. Each test works in a TempDir of its own, which
// is why several can compare dir.entries() with an exact list: a stray output or temporary file
// would show as an extra name. The last test is the exception that also expects a success, once a
// FIFO has a reader.
const char *const kMarkup = "A first paragraph.\n\nA second one.\n\nAnd a third.\n";

// Record 1 claims more text than the file holds: the open succeeds, a read fails.
std::vector<std::uint8_t> damagedDocument(std::size_t paragraphs) {
    // The blank line after each sentence ends the paragraph, so the argument sets how much
    // readable text comes before the damage.
    std::string markup;
    for (std::size_t n = 0; n < paragraphs; ++n) {
        markup += "Paragraph " + std::to_string(n) + " of a document that breaks.\n\n";
    }
    const qaw::writer::Document doc = qaw::writer::parseMarkup(markup);
    qaw::writer::Damage damage;
    // The key is the index of the last record, so the records before it stay readable. Indexes
    // count from zero: with three paragraphs the table below expects the error to name record 2.
    // The document needs at least one record, or size() - 1 would wrap round.
    damage.textLength[doc.records.size() - 1] = 30000;
    return qaw::writer::build(doc, damage);
}

std::vector<std::uint8_t> truncatedDocument() {
    qaw::writer::Damage damage;
    // The cut falls before the layout area, so the table below expects the reason to name that
    // area and not a missing signature.
    damage.truncateAt = 60;  // the header and part of the index
    return qaw::writer::build(qaw::writer::parseMarkup(kMarkup), damage);
}

TEST(BadInput, EachIsNamedWithItsReasonAndWritesNothing) {
    const TempDir dir;
    writeFile(dir / "notes.qaw", "Shopping: bread, milk, tea.\n");
    writeFile(dir / "empty.qaw", "");
    writeFile(dir / "truncated.qaw", truncatedDocument());
    writeFile(dir / "damaged.qaw", damagedDocument(3));
    std::filesystem::create_directory(dir / "folder.qaw");
    // Each reason is only the start of the message, cut off where an offset or a longer
    // explanation would follow.
    const struct {
        const char *name;
        const char *reason;
    } cases[] = {
        {"missing.qaw", "No such file or directory"},
        {"folder.qaw", "is a directory"},
        {"notes.qaw", "not-a-document: not a Q&A Write document"},
        {"empty.qaw", "not-a-document: not a Q&A Write document"},
        {"truncated.qaw", "damaged: the layout area at offset "},
        {"damaged.qaw", "damaged: record 2's text at offset "},
    };
    for (const auto &c : cases) {
        for (const char *format : {"text", "odt"}) {
            // The output keeps the input's .qaw name, which implies neither text nor ODT, so both
            // values of --to are accepted and the run fails on the input itself with status 1, not
            // on usage with status 2.
            const std::filesystem::path output = dir / "out" / c.name;
            // The directory has to exist before the run, because is_empty throws on a missing
            // path. Creating it again on later rounds does nothing.
            std::filesystem::create_directories(dir / "out");
            const CommandResult result =
                runQaw({"convert", dir / c.name, "--to", format, "-o", output});
            EXPECT_EQ(result.status, 1) << c.name;
            // rfind with position 0 can match only at the very start, so this is a "starts with"
            // test: the message must open with the tool's name, the full input path and the
            // reason.
            EXPECT_EQ(result.err.rfind("qaw: " + (dir / c.name).string() + ": " + c.reason, 0), 0U)
                << c.name << ": " << result.err;
            EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
            // The directory is shared by the whole table and must be empty after each run, so a
            // temporary file left under another name is caught in the round that made it.
            EXPECT_TRUE(std::filesystem::is_empty(dir / "out")) << c.name << " left a file";
        }
    }
}

TEST(BadInput, AnUnreadableFileIsNamed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its mode";
    const TempDir dir;
    writeFile(dir / "locked.qaw", qaw::test::documentFromMarkup(kMarkup));
    // Mode 0 takes read permission from the owner too. The file can still be deleted with its
    // directory, since that depends on the directory's permissions.
    ASSERT_EQ(::chmod((dir / "locked.qaw").c_str(), 0), 0);
    const CommandResult result = runQaw({"convert", dir / "locked.qaw", "-o", dir / "x.txt"});
    EXPECT_EQ(result.status, 1);
    // Comparing the whole of stderr also proves that nothing else was said.
    EXPECT_EQ(result.err, "qaw: " + (dir / "locked.qaw").string() + ": Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
}

TEST(BadInput, AModuleThatCannotBeLoadedIsNamedByEveryCommandThatLoadsIt) {
    const TempDir dir;
    writeFile(dir / "letter.qaw", qaw::test::documentFromMarkup(kMarkup));
    writeFile(dir / "not-a-library.so", "not a shared object\n");
    for (const char *module : {"missing.so", "not-a-library.so"}) {
        const std::string path = dir / module;
        // The four commands differ in what they do with a document, and --version takes none, yet
        // each must stop at the module with the same message.
        const std::vector<std::vector<std::string>> commands = {
            {"check", dir / "letter.qaw"},
            {"convert", dir / "letter.qaw", "-o", dir / "out.txt"},
            {"salvage", dir / "letter.qaw", "-o", dir / "out.qaw"},
            {"--version"},
        };
        // Taken by value, so that inserting the option does not change the list being looped over.
        for (std::vector<std::string> args : commands) {
            // The option goes before the command, which moves the command's name to args[2], the
            // label used in the failure messages below.
            args.insert(args.begin(), {"--module", path});
            const CommandResult result = runQaw(args);
            EXPECT_EQ(result.status, 1) << args[2];
            EXPECT_EQ(result.err.rfind(
                          "qaw: filter module: cannot load the filter module " + path + ": ", 0),
                      0U)
                << args[2] << ": " << result.err;
            // The check above looks only at how the message starts; counting newlines shows that
            // it is a single line.
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        }
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"letter.qaw", "not-a-library.so"}));
    }
}

// The document is long enough that its text reaches the temporary file before the read
// fails; the earlier output must still be there, whole, and nothing else. Its name names no
// format, so that every --to may write it.
TEST(BadInput, AFailedConversionLeavesTheEarlierOutputWhole) {
    const TempDir dir;
    writeFile(dir / "report.qaw", qaw::test::documentFromMarkup(kMarkup));
    // Without --to, a name ending in .out gives plain text, which the exact comparison below
    // relies on.
    const CommandResult first = runQaw({"convert", dir / "report.qaw", "-o", dir / "report.out"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string earlier = qaw::test::readFile(dir / "report.out");
    ASSERT_EQ(earlier, "A first paragraph.\nA second one.\nAnd a third.\n");

    // The input is replaced under its own name. Its 1500 paragraphs hold about 60,000 characters
    // of text, and only the last record is broken.
    writeFile(dir / "report.qaw", damagedDocument(1500));
    for (const char *format : {"text", "events", "html", "odt"}) {
        const CommandResult again =
            runQaw({"convert", dir / "report.qaw", "--to", format, "-o", dir / "report.out"});
        EXPECT_EQ(again.status, 1) << format;
        EXPECT_NE(again.err.find(": damaged: "), std::string::npos) << again.err;
        EXPECT_EQ(qaw::test::readFile(dir / "report.out"), earlier) << format;
        // Checked after each format, so a temporary file abandoned beside the target is pinned to
        // the format that left it.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"report.out", "report.qaw"}));
    }
}

TEST(BadInput, AnOutputThatCannotBeWrittenIsNamed) {
    const TempDir dir;
    writeFile(dir / "a.qaw", qaw::test::documentFromMarkup(kMarkup));
    // None of the three directories exists. With -o the parent is not created, unlike the
    // directory given to --outdir in the batch tests.
    const std::filesystem::path target = dir / "no" / "such" / "dir" / "a.txt";
    const CommandResult result = runQaw({"convert", dir / "a.qaw", "-o", target});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write " + target.string() + ": No such file or directory"),
              std::string::npos)
        << result.err;
}

// A full disk fails the write wherever it happens, in every format and in a salvaged one:
// the bytes a writer hands on after it are dropped, and the failure is said once.
TEST(BadInput, AFullDiskFailsEveryFormat) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const TempDir dir;
    writeFile(dir / "a.qaw", qaw::test::documentFromMarkup(kMarkup));
    writeFile(dir / "damaged.qaw", damagedDocument(40));
    for (const char *format : {"text", "html", "odt", "events"}) {
        const CommandResult sound =
            runQaw({"convert", dir / "a.qaw", "--to", format, "-o", "/dev/full"});
        EXPECT_EQ(sound.status, 1) << format;
        // Equality, not a search, is what proves the failure is said once. The salvaged run below
        // only has to contain the message, so other lines may stand beside it.
        EXPECT_EQ(sound.err, "qaw: " + (dir / "a.qaw").string() +
                                 ": cannot write /dev/full: No space left on device\n")
            << format;
        const CommandResult salvaged = runQaw(
            {"convert", dir / "damaged.qaw", "--salvage", "--to", format, "-o", "/dev/full"});
        EXPECT_EQ(salvaged.status, 1) << format;
        EXPECT_NE(salvaged.err.find("cannot write /dev/full: No space left on device"),
                  std::string::npos)
            << format << ": " << salvaged.err;
    }
    // The target lies outside this directory, so only the two inputs may be here after eight runs.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.qaw", "damaged.qaw"}));
}

// A FIFO (as a device, /dev/null among them) is written to, never renamed over: with no
// reader the conversion fails at once; with one, the reader gets the output.
TEST(BadInput, AFifoIsWrittenToAndStaysAFifo) {
    const TempDir dir;
    writeFile(dir / "a.qaw", qaw::test::documentFromMarkup(kMarkup));
    const std::filesystem::path fifo = dir / "out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // lstat looks at the name itself without following a link. Had the output been renamed over
    // the FIFO, the name would now be a regular file and this would return false, as it does if
    // the name is gone.
    const auto isFifo = [&] {
        struct stat status {};
        return ::lstat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    };

    // An ordinary open of a FIFO for writing waits until a reader comes, so a tool that opened it
    // that way would hang here instead of returning status 1.
    const CommandResult unread = runQaw({"convert", dir / "a.qaw", "-o", fifo});
    EXPECT_EQ(unread.status, 1);
    EXPECT_NE(unread.err.find("cannot write " + fifo.string()), std::string::npos) << unread.err;
    EXPECT_TRUE(isFifo());

    // The reader must be open before the command runs. O_NONBLOCK lets this open return although
    // there is no writer yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const CommandResult read = runQaw({"convert", dir / "a.qaw", "-o", fifo});
    EXPECT_EQ(read.status, 0) << read.err;
    std::string got(4096, '\0');
    // The 46 expected bytes fit in the pipe's buffer, so the command can finish before anything is
    // read, and one read then collects them.
    const ssize_t size = ::read(reader, got.data(), got.size());
    ::close(reader);
    // A read that fails returns -1, which would become a huge size if cast. Both that and end of
    // file give an empty string, so the comparison below fails plainly.
    got.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    EXPECT_EQ(got, "A first paragraph.\nA second one.\nAnd a third.\n");
    EXPECT_TRUE(isFifo());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.qaw", "out"}));
}

}  // namespace
