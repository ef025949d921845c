// The fidelity document through the text and event outputs: the writer turns the markup's
// characters into bytes with its own table, the converter turns them back with its own, so
// each character line of the markup must come back as it was written.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qaw/test/qaw_command.h"

namespace {

using qaw::test::runQaw;

// The markup's lines that hold the characters of a row of byte values ("0x40: @ABC...").
std::vector<std::string> characterRows() {
    std::vector<std::string> rows;
    for (std::string line :
         qaw::test::lines(qaw::test::readFile(qaw::test::fixtureSource("fidelity")))) {
        if (line.size() < 5 || !line.starts_with("0x") || line[4] != ':') continue;
        for (std::size_t at = line.find("{{"); at != std::string::npos;
             at = line.find("{{", at + 1)) {
            line.erase(at, 1);
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(Fidelity, EveryCharacterComesBackAsTheMarkupWroteIt) {
    const std::vector<std::string> rows = characterRows();
    ASSERT_EQ(rows.size(), 16U);
    const auto text = runQaw({"convert", qaw::test::fixturePath("fidelity"), "-o", "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");  // no byte stands for nothing
    const std::vector<std::string> lines = qaw::test::lines(text.out);
    const std::set<std::string> got(lines.begin(), lines.end());
    for (const std::string &row : rows) EXPECT_TRUE(got.contains(row)) << row;

    // Spaces and tabs as typed, and no code leaves a trace in the text.
    for (const char *line :
         {"Name      Amount     Date", "   three leading spaces, then    four inside",
          "1\t\ttwo tabs\t   spaces after a tab", "tab at the end\t",
          "Codes that do nothing:nothing shows.", "Centred; the spaces after the code are skipped.",
          "\f\fTwo breaks in a row, then the last paragraph, and a break ends the document.\f"}) {
        EXPECT_TRUE(got.contains(line)) << line;
    }
}

TEST(Fidelity, TheDocumentHoldsEveryByteThatStandsForACharacter) {
    const auto events =
        runQaw({"convert", qaw::test::fixturePath("fidelity"), "--to", "events", "-o", "-"});
    ASSERT_EQ(events.status, 0) << events.err;
    std::set<int> bytes;
    constexpr std::string_view kCharacter = R"({"routine":1,"args":[)";
    for (const std::string &line : qaw::test::lines(events.out)) {
        if (line.starts_with(kCharacter)) bytes.insert(std::stoi(line.substr(kCharacter.size())));
    }
    std::set<int> expected;
    for (int byte = 1; byte <= 0xFE; ++byte) expected.insert(byte);
    EXPECT_EQ(bytes, expected);
}

}  // namespace
