// The code-page table, and the command's use of it.
#include <gtest/gtest.h>

#include "qaw/render/code_page.h"
#include "qaw/test/qaw_command.h"

namespace {

using qaw::render::CodePage;

// One byte, the page it is read in, and the UTF-8 text it must become.
struct Conversion {
    const char *codePage;
    std::uint8_t byte;
    const char *utf8;
};

// U+FFFD, the replacement character, in UTF-8: what a byte without a character is turned into.
constexpr const char *kReplacement = "\xEF\xBF\xBD";

TEST(CodePage, MapsEveryByteThroughItsPage) {
    // The same byte can be a character in one page and none in another: 0x15 is the section sign
    // in IBM437, which gives the low bytes their screen glyphs, but is replaced in CP1252.
    const Conversion cases[] = {
        {"IBM437", 'A', "A"},
        {"IBM437", 0x82, "\xC3\xA9"},  // é
        {"IBM437", 0x9B, "\xC2\xA2"},
        {"IBM437", 0xE1, "\xC3\x9F"},      // ¢, ß
        {"IBM437", 0xB3, "\xE2\x94\x82"},  // box drawing │
        {"IBM437", 0x01, "\xE2\x98\xBA"},  // the screen's glyphs: ☺ § ▼ ⌂
        {"IBM437", 0x15, "\xC2\xA7"},
        {"IBM437", 0x1F, "\xE2\x96\xBC"},
        {"IBM437", 0x7F, "\xE2\x8C\x82"},
        {"IBM437", 0x00, kReplacement},      // no character
        {"CP437", 0x14, "\xC2\xB6"},         // another name of the same page: ¶
        {"CP1252", 0x80, "\xE2\x82\xAC"},    // €
        {"CP1252", 0x81, kReplacement},      // undefined
        {"CP1252", 0x15, kReplacement},      // a control code there
        {"ISO-8859-1", 0x85, kReplacement},  // a C1 control code
        {"ISO-8859-1", 0xE9, "\xC3\xA9"},
        {"CP1258", 'A', "A"},          // iconv holds a letter back for an accent that may follow
        {"CP1258", 0xCC, "\xCC\x80"},  // the combining grave accent, alone
    };
    for (const Conversion &c : cases) {
        const CodePage page = CodePage::named(c.codePage).value();
        // append takes a run of bytes, so the single byte is wrapped in an array of one.
        const std::uint8_t byte[] = {c.byte};
        std::string out;
        const std::size_t replaced = page.append(byte, out);
        EXPECT_EQ(out, c.utf8) << c.codePage << " byte " << int{c.byte};
        // The expected count follows from the output: 1 when it is the replacement character,
        // otherwise 0. So byte 0x81 of CP1252 must count 1 and byte 0x80 must count 0.
        EXPECT_EQ(replaced, out == kReplacement ? 1U : 0U) << c.codePage << " byte " << int{c.byte};
    }
}

TEST(CodePage, ConvertsARunAtOnceAndAppends) {
    const CodePage page;  // IBM437
    EXPECT_EQ(page.name(), "IBM437");
    // The x already in the string must survive, which shows that append adds to its output and
    // does not overwrite it.
    std::string out = "x";
    const std::uint8_t run[] = {'C', 'a', 'f', 0x82, ' ', 0x9C, '5'};
    EXPECT_EQ(page.append(run, out), 0U);
    // The literal is split before the 5 because a hex escape takes in all the hexadecimal digits
    // that follow it, so "\xA35" would be read as one escape. The a after \xBD further down is set
    // apart for the same reason.
    EXPECT_EQ(out,
              "xCaf\xC3\xA9 \xC2\xA3"
              "5");
    // Zero has no character in IBM437 and occurs three times, once in front and twice in a row at
    // the end, so the count is 3. Each occurrence gets a replacement character of its own, and
    // 0x15 is not counted because it has a glyph.
    const std::uint8_t mixed[] = {0, 'a', 0x15, 0, 0};
    out.clear();
    EXPECT_EQ(page.append(mixed, out), 3U);
    EXPECT_EQ(out,
              "\xEF\xBF\xBD"
              "a\xC2\xA7\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Escapes go by character, not by byte: under CP037 '<' is byte 0x4C and 0x3C a control.
TEST(CodePage, EscapedWritesEachCharacterAsItsTextAndTheRestAsBefore) {
    const CodePage::Escape escapes[] = {{'<', "&lt;"}, {'&', "&amp;"}};
    const CodePage dos = CodePage::named("IBM437")->escaped(escapes).value();
    std::string out;
    const std::uint8_t run[] = {'a', '<', 0x82, '&', 0, '>'};
    // Only the zero byte counts as replaced, since an escape is a proper conversion. The '>' is
    // not in the list of escapes and passes through as it is.
    EXPECT_EQ(dos.append(run, out), 1U);
    EXPECT_EQ(out, "a&lt;\xC3\xA9&amp;\xEF\xBF\xBD>");
    const CodePage ebcdic = CodePage::named("CP037")->escaped(escapes).value();
    // Escapes matched by byte value would miss 0x4C and turn 0x3C into "&lt;", the reverse of what
    // is expected here. The view is given its length of 2 explicitly.
    EXPECT_EQ(ebcdic.toUtf8(std::string_view("\x4C\x3C", 2)), std::string("&lt;") + kReplacement);
    // This text has nine characters, over the limit of 7 bytes that the message names; "&amp;"
    // above has five and fits.
    const CodePage::Escape tooLong[] = {{'<', "&#x0003C;"}};
    const qaw::render::CodePageResult refused = CodePage().escaped(tooLong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "an escape's text is longer than 7 bytes");
}

// Names iconv does not know, the empty name (iconv's locale), and encodings in which a byte
// alone is no character.
TEST(CodePage, RefusesWhatIsNoCodePageOfOneByteACharacter) {
    const struct {
        const char *name;
        const char *says;
    } cases[] = {
        {"NO-SUCH-PAGE-42", "unknown code page 'NO-SUCH-PAGE-42'"},
        {"", "the code page has an empty name"},
        {"UTF-16", "'UTF-16' is not a code page of one byte a character"},
        {"UCS-4", "'UCS-4' is not a code page of one byte a character"},
        {"UTF-7", "'UTF-7' is not a code page of one byte a character"},
    };
    for (const auto &c : cases) {
        const qaw::render::CodePageResult page = CodePage::named(c.name);
        // Leaves the test at the first name that is accepted, because error() below has a meaning
        // only for a refused page.
        ASSERT_FALSE(page) << c.name;
        EXPECT_EQ(page.error(), c.says);
    }
}

TEST(CodePage, CommandConvertsInTheChosenPage) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "cafe.qaw",
                         qaw::test::documentFromMarkup("Caf{byte 0x82} {byte 0x80}\n"));
    // No page is named here, so this run shows the default: 0x82 comes out as é, as in IBM437.
    const auto ibm = qaw::test::runQaw({"convert", dir / "cafe.qaw", "-o", "-"});
    EXPECT_EQ(ibm.status, 0) << ibm.err;
    EXPECT_EQ(ibm.out, "Caf\xC3\xA9 \xC3\x87\n");  // 0x80 is Ç in the DOS page
    // The same file is converted again, so the option alone accounts for the different text.
    const auto windows =
        qaw::test::runQaw({"convert", dir / "cafe.qaw", "--codepage", "CP1252", "-o", "-"});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.out, "Caf\xE2\x80\x9A \xE2\x82\xAC\n");  // ‚ and €

    const auto unknown =
        qaw::test::runQaw({"convert", dir / "cafe.qaw", "--codepage", "KLINGON", "-o", "-"});
    // A wrong page name must be refused before any text is written, hence the empty standard
    // output checked below.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown code page 'KLINGON'"), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.out, "");
}

TEST(CodePage, CommandWarnsOfBytesThatStandForNoCharacter) {
    const qaw::test::TempDir dir;
    // The two zero bytes are what the warning must count. The section sign between them and the
    // line end has to come back as a character, so the number stays at 2.
    qaw::test::writeFile(dir / "nul.qaw",
                         qaw::test::documentFromMarkup("a{byte 0}b{byte 0}\xC2\xA7\n"));
    qaw::test::writeFile(dir / "clean.qaw", qaw::test::documentFromMarkup("\xC2\xA7 1\n"));
    // The warning must be the same whichever format is written, and it is no failure: the status
    // remains 0.
    for (const char *format : {"text", "html", "odt"}) {
        const auto one = qaw::test::runQaw(
            {"convert", dir / "nul.qaw", "--to", format, "-o", dir / (std::string("o.") + format)});
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_TRUE(qaw::test::contains(one.err, (dir / "nul.qaw").string() +
                                                     ": warning: 2 bytes stand for no character "
                                                     "in code page IBM437"))
            << format << ": " << one.err;
    }
    const auto text = qaw::test::runQaw({"convert", dir / "nul.qaw", "-o", "-"});
    EXPECT_EQ(text.out,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xC2\xA7\n");

    // The report keeps the warning on the file's own line, and none on a clean file's.
    const auto batch = qaw::test::runQaw({"convert", dir / "nul.qaw", dir / "clean.qaw", "--outdir",
                                          dir / "out", "--report", dir / "r.jsonl"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_FALSE(qaw::test::contains(batch.err, "clean.qaw")) << batch.err;
    // Lines are written as inputs finish, in either order.
    std::string nul;
    std::string clean;
    // A line that does not name nul.qaw goes to clean, and a later line replaces an earlier one,
    // so this relies on the report holding one line for each input.
    for (const std::string &line : qaw::test::lines(qaw::test::readFile(dir / "r.jsonl"))) {
        (qaw::test::contains(line, "nul.qaw") ? nul : clean) = line;
    }
    // The expected piece breaks off after the page's name, so whatever follows it in the message
    // is left open.
    EXPECT_TRUE(qaw::test::contains(
        nul, R"("warnings":["2 bytes stand for no character in code page IBM437)"))
        << nul;
    // A file without warnings still has the field, as an empty array.
    EXPECT_TRUE(qaw::test::contains(clean, R"("warnings":[])")) << clean;
}

}  // namespace
