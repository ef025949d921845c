// The C example host, run as a program on writer-made documents.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/documents.h"
#include "support/temp_file.h"

namespace qaw::host {
namespace {

// A status of -1 means that the pipe could not be opened or that the command did not exit
// normally; otherwise it is the exit code.
struct Outcome {
    int status = -1;
    std::string out;
};

// The command goes through the shell, so the single quotes keep paths with spaces whole, but a
// path must not contain a single quote itself. Error output is dropped, leaving only standard
// output in out.
Outcome printText(const std::filesystem::path &document) {
    const std::string command = std::string("'") + QAW_PRINT_TEXT + "' '" + document.string() +
                                "' '" + QAW_MODULE_PATH + "' 2>/dev/null";
    Outcome run;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PrintText, PrintsTheTextOfADocument) {
    writer::Document source = test::smallDocument();
    // A character above 0x7F goes out as the byte it is.
    source.records[1].text.chars("\x84").paragraphEnd();
    const test::TempFile file(writer::build(source));
    const Outcome run = printText(file.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Hello world\nx\nMid\nend\n\x84\n");
}

TEST(PrintText, SaysWhenAFileIsNotADocumentOrIsDamaged) {
    writer::Damage wrongSignature;
    wrongSignature.signature = std::array<std::uint8_t, 2>{'X', 'X'};
    const test::TempFile notADocument(writer::build(test::smallDocument(), wrongSignature));
    EXPECT_EQ(printText(notADocument.path()).status, 2);

    // Unlike the wrong signature, this damage is met only after text has been printed, hence the
    // separate status 3. Just the first 14 bytes are compared, the two paragraphs before the
    // damage, so the test leaves open what follows them.
    writer::Damage tooLong;
    tooLong.textLength[1] = 2000;
    const test::TempFile damaged(writer::build(test::smallDocument(), tooLong));
    const Outcome run = printText(damaged.path());
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out.substr(0, 14), "Hello world\nx\n");
}

}  // namespace
}  // namespace qaw::host
