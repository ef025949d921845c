// The streamed formats: plain text and the call trace, exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "qaw/test/qaw_command.h"

namespace {

using qaw::test::runQaw;
using qaw::test::samplePath;

// The whole output is compared as one string, so a lost blank line, a stray space or a missing
// final newline fails here. The error stream must be empty too: a warning fails the test even when
// the status is 0.
TEST(TextFormat, TheLetterExactly) {
    const auto result = runQaw({"convert", samplePath("letter"), "--to", "text", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The compiler joins adjacent literals, so the sentence about the filing cabinets is one long
    // line: the paragraph is expected unwrapped.
    EXPECT_EQ(result.out,
              "Lowe Office Supplies\n"
              "12 Harbour Street\n"
              "Portsmouth PO1 3AX\n"
              "4 March 1991\n"
              "\n"
              "Mr. J. Whitfield\n"
              "Whitfield & Sons Ltd.\n"
              "7 Dock Road\n"
              "Southampton SO14 2AA\n"
              "\n"
              "Dear Mr. Whitfield,\n"
              "\n"
              "Thank you for your order of 28 February. We are glad to confirm that the twelve "
              "filing cabinets you asked for will leave our warehouse on Friday and reach you "
              "early next week.\n"
              "\n"
              "The invoice is enclosed. Payment is due within thirty days of delivery.\n"
              "\n"
              "Yours sincerely,\n"
              "\n"
              "\n"
              "Margaret Lowe\n"
              "Sales Manager\n");
}

TEST(TextFormat, TabsAndPageBreaksOfTheReport) {
    const auto result = runQaw({"convert", samplePath("report"), "-o", "-"});  // text: default
    ASSERT_EQ(result.status, 0) << result.err;
    // The form feed follows the newline, so the page break opens the heading's line instead of
    // closing the line before it.
    EXPECT_NE(
        result.out.find("\n\f2. Figures\nDistrict\tUnits\tRevenue\nNorthern\t1,240\t31,000\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\n\f3. Outlook\n"), std::string::npos);
    // The table's columns start at the same tab stops in every row.
    std::vector<std::vector<std::size_t>> starts;
    for (const std::string &line : qaw::test::lines(result.out)) {
        // Exactly two tabs mark a row of the three-column table; other lines are passed over.
        if (std::count(line.begin(), line.end(), '\t') != 2) continue;
        std::vector<std::size_t> row = {0};
        std::size_t column = 0;
        for (const char c : line) {
            // A tab moves to the next multiple of 8, or a full 8 columns when it already stands on
            // one. Northern has 8 letters, so its tab goes from 8 to 16; 1,240 then ends at 21 and
            // its tab goes to 24. The row becomes {0, 16, 24}, as does the heading row.
            column = c == '\t' ? column / 8 * 8 + 8 : column + 1;
            if (c == '\t') row.push_back(column);
        }
        starts.push_back(row);
    }
    // Without this count, output with no table rows would pass, since the loop below would have
    // nothing to compare.
    ASSERT_EQ(starts.size(), 4U);
    for (const auto &row : starts) EXPECT_EQ(row, starts.front());
    EXPECT_EQ(qaw::test::lines(result.out).size(), 18U);
}

TEST(TextFormat, TheLongSampleWhole) {
    const auto result = runQaw({"convert", samplePath("long"), "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = qaw::test::lines(result.out);
    // This has to stop the test on failure, because lines[400] is read below.
    ASSERT_EQ(lines.size(), 401U);
    EXPECT_EQ(lines[0], "A Long Document");
    EXPECT_EQ(lines[400], "Paragraph 400\tis a heading in bold.\f");
}

// Written by hand from the host conventions: the section, the state every read announces
// first, the text, the indents of the paragraph (ten columns of left margin), its end, and
// the end of the document.
TEST(EventsFormat, ASmallDocumentCallByCall) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "small.qaw",
                         qaw::test::documentFromMarkup("A{b}b{/b}{tab}{page}c\n"));
    const auto result = runQaw({"convert", dir / "small.qaw", "--to", "events", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Routine 1 carries character codes: 65 is A, 98 is b, 99 is c. The bold markup becomes the
    // [8,2,1,0] and [8,2,0,0] calls around the b, and the tab and page markup become routine 2
    // with 3 and 4. The indents come after the last character, just before the paragraph end.
    const std::vector<std::string> expected = {
        R"({"routine":18,"args":[0,0,0]})",
        R"({"routine":99,"args":[8,2,0,0]})",
        R"({"routine":99,"args":[8,4,0,0]})",
        R"({"routine":99,"args":[8,11,0,0]})",
        R"({"routine":99,"args":[8,10,0,0]})",
        R"({"routine":99,"args":[8,3,0,0]})",
        R"({"routine":99,"args":[8,12,0,0]})",
        R"({"routine":99,"args":[13,0,0,0]})",
        R"({"routine":33,"args":[3,240,0,0]})",
        R"({"routine":31,"args":[1]})",
        R"({"routine":99,"args":[12,1,0,0]})",
        R"({"routine":1,"args":[65]})",
        R"({"routine":99,"args":[8,2,1,0]})",
        R"({"routine":1,"args":[98]})",
        R"({"routine":99,"args":[8,2,0,0]})",
        R"({"routine":2,"args":[3]})",
        R"({"routine":2,"args":[4]})",
        R"({"routine":1,"args":[99]})",
        R"({"routine":99,"args":[13,1440,0,1440]})",
        R"({"routine":5,"args":[1,0]})",
        R"({"routine":5,"args":[2,0]})",
    };
    EXPECT_EQ(qaw::test::lines(result.out), expected);
}

}  // namespace
