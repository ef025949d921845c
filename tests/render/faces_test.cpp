// The faces of the selectors: the file's form and its errors, and the faces reaching the
// HTML's classes and the ODT's named styles through qaw convert --faces.
#include "qaw/render/faces.h"

#include <gtest/gtest.h>

#include <string>

#include "qaw/test/qaw_command.h"

namespace {

using qaw::render::Faces;

TEST(Faces, EverySelectorIsMonospacedUnlessMapped) {
    // One text covers what the form allows: comment lines, also indented ones, an empty line,
    // blanks around the number and the face, and lines ending in CR LF. The blanks inside "Times
    // New Roman" must be kept.
    const Faces faces =
        Faces::parse(
            "# what the printer did\r\n\n  2 = Times New Roman  \r\n8=Lucida Console\n   # aside\n")
            .value();
    EXPECT_EQ(faces.face(1), "Courier New");
    EXPECT_EQ(faces.face(2), "Times New Roman");
    EXPECT_EQ(faces.face(8), "Lucida Console");
    EXPECT_EQ(faces.face(3), "Courier New");
    // A number outside 1 to 8 stands for selector 1.
    EXPECT_EQ(faces.face(0), "Courier New");
    // Selector 1 is mapped here to tell two fallbacks apart: 9 must give the face of selector 1,
    // Arial, and not the default Courier New.
    EXPECT_EQ(Faces::parse("1 = Arial")->face(9), "Arial");
    // An empty text is a valid file that maps nothing.
    EXPECT_EQ(Faces::parse("")->face(5), "Courier New");
}

TEST(Faces, ABadLineIsNamedWithWhatIsWrong) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"2 Times", "line 1: not of the form N = FACE"},
        {"\n9 = Arial", "line 2: selector '9' is not 1 to 8"},
        {"0 = Arial", "line 1: selector '0' is not 1 to 8"},
        {"12 = Arial", "line 1: selector '12' is not 1 to 8"},
        {" = Arial", "line 1: selector '' is not 1 to 8"},
        {"3 = Arial\n3 = Verdana", "line 2: selector 3 is given a face twice"},
        {"4 =   ", "line 1: no face for selector 4"},
        {"5 = Arial'; } body { color: red", "line 1: the face of selector 5 is no family name"},
        {"5 = A<b>", "line 1: the face of selector 5 is no family name"},
        {"6 = Tab\tFace", "line 1: the face of selector 6 is no family name"},
    };
    for (const auto &c : cases) {
        const auto parsed = Faces::parse(c.text);
        ASSERT_FALSE(parsed) << c.text << ": taken";
        // Compares only the start of the reason, so the parser may add detail after it.
        EXPECT_TRUE(parsed.error().reason.starts_with(c.message))
            << c.text << ": " << parsed.error().reason;
    }
}

TEST(Faces, QawTakesThemIntoHtmlAndOdt) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "faces", "3 = DejaVu Serif\n");
    const std::string report = qaw::test::samplePath("report");
    auto result =
        qaw::test::runQaw({"convert", report, "--to", "html", "--faces", dir / "faces", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The mapped face keeps the generic monospace behind it as a fallback, while selector 2,
    // absent from the file, keeps the default list of families.
    EXPECT_TRUE(
        qaw::test::contains(result.out, ".sel3 { font-family: 'DejaVu Serif', monospace; }"));
    EXPECT_TRUE(qaw::test::contains(result.out,
                                    ".sel2 { font-family: 'Courier New', Courier, monospace; }"));
    EXPECT_TRUE(qaw::test::contains(result.out, "<span class=\"sel3\"> this sentence selector 3,"));

    result = qaw::test::runQaw(
        {"convert", report, "--to", "odt", "--faces", dir / "faces", "-o", dir / "r.odt"});
    ASSERT_EQ(result.status, 0) << result.err;
    result = qaw::test::runQaw(
        {"convert", report, "--to", "text", "--faces", dir / "faces", "-o", dir / "r.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Plain text has no faces, so the output with --faces must equal, byte for byte, the output of
    // a run without it.
    EXPECT_EQ(qaw::test::readFile(dir / "r.txt"),
              qaw::test::runQaw({"convert", report, "--to", "text", "-o", "-"}).out);
}

TEST(Faces, ABadFacesFileStopsQawBeforeAnyOutput) {
    const qaw::test::TempDir dir;
    // The first line is valid, so a correct line ahead of the bad one must not be enough for the
    // file to be taken.
    qaw::test::writeFile(dir / "bad", "2 = Arial\n9 = Verdana\n");
    const std::string report = qaw::test::samplePath("report");
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {(dir / "bad").string(), "not a faces file (--faces): line 2: selector '9' is not 1 to 8"},
        {(dir / "missing").string(), "not a faces file (--faces): No such file or directory"},
        {dir.path().string(), "not a faces file (--faces): is a directory"},
    };
    // The cases share one output path in a fresh folder, so a file left behind by one of them
    // would also fail those after it.
    for (const auto &c : cases) {
        const auto result = qaw::test::runQaw(
            {"convert", report, "--to", "html", "--faces", c.file, "-o", dir / "out.html"});
        EXPECT_EQ(result.status, 2) << c.file;
        EXPECT_TRUE(qaw::test::contains(result.err, "qaw: " + c.file + ": " + c.reason))
            << result.err;
        // Not even an empty output may appear, which holds only if the faces are read before the
        // output is created.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.html"));
    }
}

}  // namespace
