// The code-page table, and the command's use of it.
#include <gtest/gtest.h>

#include "qaw/render/code_page.h"
#include "qaw_command.h"

namespace {

using qaw::render::CodePage;

struct Conversion {
    const char *codePage;
    std::uint8_t byte;
    const char *utf8;
};

constexpr const char *kReplacement = "\xEF\xBF\xBD";

TEST(CodePage, MapsEveryByteThroughItsPage) {
    const Conversion cases[] = {
        {"IBM437", 'A', "A"},
        {"IBM437", 0x82, "\xC3\xA9"},  // é
        {"IBM437", 0x9B, "\xC2\xA2"},
        {"IBM437", 0xE1, "\xC3\x9F"},      // ¢, ß
        {"IBM437", 0xB3, "\xE2\x94\x82"},  // box drawing │
        {"IBM437", 0x01, kReplacement},
        {"IBM437", 0x00, kReplacement},  // controls
        {"IBM437", 0x7F, kReplacement},
        {"CP1252", 0x80, "\xE2\x82\xAC"},  // €
        {"CP1252", 0x81, kReplacement},    // undefined
        {"ISO-8859-1", 0xE9, "\xC3\xA9"},
    };
    for (const Conversion &c : cases) {
        const CodePage page(c.codePage);
        const std::uint8_t byte[] = {c.byte};
        EXPECT_EQ(page.toUtf8(byte), c.utf8) << c.codePage << " byte " << int{c.byte};
    }
}

TEST(CodePage, ConvertsARunAtOnceAndAppends) {
    const CodePage page;  // IBM437
    EXPECT_EQ(page.name(), "IBM437");
    std::string out = "x";
    const std::uint8_t run[] = {'C', 'a', 'f', 0x82, ' ', 0x9C, '5'};
    page.append(run, out);
    EXPECT_EQ(out,
              "xCaf\xC3\xA9 \xC2\xA3"
              "5");
}

TEST(CodePage, RefusesANameIconvDoesNotKnow) {
    EXPECT_THROW(CodePage("NO-SUCH-PAGE-42"), qaw::render::CodePageError);
}

TEST(CodePage, CommandConvertsInTheChosenPage) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "cafe.qaw",
                         qaw::test::documentFromMarkup("Caf{byte 0x82} {byte 0x80}\n"));
    const auto ibm = qaw::test::runQaw({"convert", dir / "cafe.qaw", "-o", "-"});
    EXPECT_EQ(ibm.status, 0) << ibm.err;
    EXPECT_EQ(ibm.out, "Caf\xC3\xA9 \xC3\x87\n");  // 0x80 is Ç in the DOS page
    const auto windows =
        qaw::test::runQaw({"convert", dir / "cafe.qaw", "--codepage", "CP1252", "-o", "-"});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.out, "Caf\xE2\x80\x9A \xE2\x82\xAC\n");  // ‚ and €

    const auto unknown =
        qaw::test::runQaw({"convert", dir / "cafe.qaw", "--codepage", "KLINGON", "-o", "-"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown code page 'KLINGON'"), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.out, "");
}

}  // namespace
