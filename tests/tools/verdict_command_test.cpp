// One verdict everywhere: check, convert, the report and salvage say the same of a file that
// the module opens but whose structure shows damage; -r counts every file it examines.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "qaw/test/qaw_command.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

namespace {

using qaw::test::CommandResult;
using qaw::test::contains;
using qaw::test::readFile;
using qaw::test::runQaw;
using qaw::test::TempDir;
using qaw::test::writeFile;

// Builds documents with the writer, damages or marks them, and checks that the commands agree on
// the verdict, the reason and the text. paragraphs() numbers its paragraphs from 0, so a test can
// tell from the output where reading began; a start of 0 leaves out the @start line. misread()
// changes one length in such a document. Each test works in its own TempDir, and most compare a
// command's output with a report line, a file or the conversion of a sound document.
std::vector<std::uint8_t> paragraphs(int count, std::int16_t start = 0) {
    std::string markup = start > 0 ? "@start " + std::to_string(start) + "\n" : "";
    for (int n = 0; n < count; ++n) {
        markup += "Paragraph " + std::to_string(n) + " of a report that matters.\n\n";
    }
    return qaw::writer::build(qaw::writer::parseMarkup(markup));
}

// Record 3's text length made shorter: the module reads record 4 from the wrong place.
std::vector<std::uint8_t> misread() {
    // Seventeen records leave plenty after the damaged one, so the wrong length shifts the reading
    // of a later record and does not merely shorten the last.
    std::vector<std::uint8_t> bytes = paragraphs(17);
    // The address is 38 + 11 * 3 + 4 = 75, the low byte of record 3's length. The paragraph is
    // longer than 9 bytes and far below 256, so the subtraction does not wrap or need a borrow
    // from the high byte.
    bytes[qaw::writer::file::kIndexStart + qaw::writer::file::kEntrySize * 3 +
          qaw::writer::file::kEntryTextLength] -= 9;
    return bytes;
}

TEST(VerdictCommand, CheckConvertReportAndSalvageAgreeOnADocumentTheModuleMisreads) {
    const TempDir dir;
    writeFile(dir / "misread.qaw", misread());
    // Record 4's entry starts at 38 + 11 * 4 = 82. The string stops before the text offset so that
    // it can be used as a prefix in all the comparisons below.
    const std::string reason = "record 4's index entry at offset 82 puts its text at offset ";

    const CommandResult check = runQaw({"check", dir / "misread.qaw"});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.starts_with((dir / "misread.qaw").string() + ": damaged: " + reason))
        << check.out;
    // --json gives the place the reason names: the record, and the offset of its entry.
    const nlohmann::json checked =
        nlohmann::json::parse(runQaw({"check", "--json", dir / "misread.qaw"}).out);
    EXPECT_TRUE(checked.value("reason", "").starts_with(reason)) << checked;
    // The default of -1 cannot be a record or an offset, so a missing key fails the comparison.
    EXPECT_EQ(checked.value("record", -1), 4) << checked;
    EXPECT_EQ(checked.value("offset", -1), 82) << checked;

    const CommandResult refused = runQaw(
        {"convert", dir / "misread.qaw", "-o", dir / "m.txt", "--report", dir / "report.jsonl"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, ": damaged: " + reason)) << refused.err;
    // Refusal must leave no m.txt; the salvage run further down writes to the same name.
    EXPECT_FALSE(std::filesystem::exists(dir / "m.txt"));
    const nlohmann::json line = nlohmann::json::parse(readFile(dir / "report.jsonl"));
    EXPECT_EQ(line.value("outcome", ""), "failed") << line;
    EXPECT_EQ(line.value("verdict", ""), "damaged") << line;
    // The report keeps the judge's reason, as check gives it, and the refused input's size.
    EXPECT_TRUE(line.value("reason", "").starts_with(reason)) << line;
    // The hint about --salvage belongs to the message for the user, and the report holds the bare
    // reason.
    EXPECT_FALSE(contains(line.value("reason", ""), "--salvage")) << line;
    // misread() builds the same bytes at each call, so calling it again gives the size of the file
    // on disk.
    EXPECT_EQ(line.value("input_bytes", std::uint64_t{0}), misread().size()) << line;
    EXPECT_TRUE(contains(runQaw({"report", dir / "report.jsonl"}).out, "failed: 1\n"));

    // Salvage mends record 3's length from the texts around it: it recovers more than the
    // module's misread, so the refusal names --salvage, which writes the sound text.
    EXPECT_TRUE(contains(refused.err, "(--salvage recovers what it still holds)")) << refused.err;
    // The same paragraphs without the damage give the text that both ways of salvaging must
    // reproduce.
    writeFile(dir / "sound.qaw", paragraphs(17));
    const std::string sound = runQaw({"convert", dir / "sound.qaw", "-o", "-"}).out;
    const CommandResult salvaged =
        runQaw({"convert", "--salvage", dir / "misread.qaw", "-o", dir / "m.txt"});
    EXPECT_EQ(salvaged.status, 1);
    EXPECT_TRUE(contains(salvaged.err,
                         "salvaged: wrote what salvage recovers: recovered 17 of "
                         "17 records"))
        << salvaged.err;
    EXPECT_TRUE(contains(salvaged.err, "mended: 1 record")) << salvaged.err;
    EXPECT_EQ(readFile(dir / "m.txt"), sound);

    const CommandResult repaired =
        runQaw({"salvage", dir / "misread.qaw", "-o", dir / "repaired.qaw"});
    // The command wrote a repaired file, yet the status is 1 because the input was damaged.
    EXPECT_EQ(repaired.status, 1);
    EXPECT_FALSE(contains(repaired.err, "sound")) << repaired.err;
    EXPECT_TRUE(contains(repaired.err, "damaged: " + reason)) << repaired.err;
    // The repair must hold as a document in its own right: check accepts it, and a plain convert
    // without --salvage gives the sound text.
    EXPECT_EQ(runQaw({"check", dir / "repaired.qaw"}).status, 0);
    EXPECT_EQ(runQaw({"convert", dir / "repaired.qaw", "-o", "-"}).out, sound);

    // Where salvage would recover nothing, the refusal does not send the user to it.
    std::vector<std::uint8_t> header = paragraphs(17);
    // Thirty bytes are less than the 38-byte header, so no index entry survives.
    header.resize(30);
    writeFile(dir / "header.qaw", header);
    const CommandResult bare = runQaw({"convert", dir / "header.qaw", "-o", dir / "h.txt"});
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(
        contains(bare.err, "damaged: the file ends at offset 30, inside the 38-byte header"))
        << bare.err;
    EXPECT_FALSE(contains(bare.err, "--salvage")) << bare.err;
}

// --salvage to standard output writes the chosen read once, byte for byte what it writes to a
// file: nothing can be taken back from standard output once written.
TEST(VerdictCommand, SalvageToStandardOutputWritesTheChosenReadOnce) {
    struct Damaged {
        const char *name;
        std::optional<std::uint64_t> foreignSeed;
        std::optional<std::size_t> shortEntry;  // this record's length too short, else a cut
        const char *wrote;                      // which read goes out
    };
    const char *const salvaged = "salvaged: wrote what salvage recovers";
    const char *const own = "salvaged: wrote the module's own read";
    // An empty pair of braces leaves an optional unset, while the 0 in the last row is a set value
    // that names record 0. In that row the module's own read is the one chosen.
    const Damaged kDamaged[] = {{"cut", {}, {}, salvaged},
                                {"cut-foreign", 7, {}, salvaged},
                                {"entry", {}, 3, salvaged},
                                {"entry-foreign", 8, 3, salvaged},
                                {"empty-first", {}, 0, own}};
    const TempDir dir;
    for (const Damaged &d : kDamaged) {
        std::string markup;
        for (int n = 0; n < 40; ++n) {
            markup += "Paragraph " + std::to_string(n) + " with {b}bold{/b} words.\n\n";
        }
        qaw::writer::Document doc = qaw::writer::parseMarkup(markup);
        // The shape has to be set before the size is measured below, since half of the file is
        // counted in the shape that is written.
        if (d.foreignSeed) doc.shape = qaw::writer::foreignShape(*d.foreignSeed);
        qaw::writer::Damage damage;
        // This asks whether a record was named, not whether its number is nonzero, so record 0
        // takes this branch as well.
        if (d.shortEntry) {
            // Record 0 is made to look empty, while record 3 keeps 5 bytes of its text.
            damage.textLength[*d.shortEntry] = *d.shortEntry == 0 ? 0 : 5;
        } else {
            // The cut point comes from an undamaged build, so it falls in the middle of the file
            // whatever its shape.
            damage.truncateAt = qaw::writer::build(doc).size() / 2;
        }
        const auto input = dir / (std::string(d.name) + ".qaw");
        writeFile(input, qaw::writer::build(doc, damage));
        for (const char *format : {"text", "html", "events"}) {
            SCOPED_TRACE(std::string(d.name) + " as " + format);
            const auto file = dir / (std::string(d.name) + "." + format);
            const CommandResult toFile =
                runQaw({"convert", "--salvage", "--to", format, input, "-o", file});
            const CommandResult toOut =
                runQaw({"convert", "--salvage", "--to", format, input, "-o", "-"});
            EXPECT_EQ(toFile.status, 1) << toFile.err;
            EXPECT_EQ(toOut.status, 1) << toOut.err;
            EXPECT_TRUE(contains(toOut.err, d.wrote)) << toOut.err;
            // Two empty outputs would be equal, so the comparison with the file proves something
            // only after this check.
            EXPECT_FALSE(toOut.out.empty());
            EXPECT_EQ(toOut.out, readFile(file));
        }
    }
}

TEST(VerdictCommand, RecordsBeforeTheStartRecordAreAWarning) {
    const TempDir dir;
    // Eight records numbered 0 to 7 with the start record at 3: the text must open with paragraph
    // 3, and the three before it give rise to the warning.
    writeFile(dir / "started.qaw", paragraphs(8, 3));
    const CommandResult converted = runQaw(
        {"convert", dir / "started.qaw", "-o", dir / "s.txt", "--report", dir / "report.jsonl"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    const std::string warning = "reading begins at the start record, record 3";
    EXPECT_TRUE(contains(converted.err, "warning: " + warning)) << converted.err;
    EXPECT_TRUE(contains(readFile(dir / "report.jsonl"), warning));
    EXPECT_TRUE(readFile(dir / "s.txt").starts_with("Paragraph 3 "));
    // The same document that converted with status 0 gives 1 under --strict, because of the
    // warning alone.
    EXPECT_EQ(runQaw({"convert", "--strict", dir / "started.qaw", "-o", dir / "t.txt"}).status, 1);
}

TEST(VerdictCommand, RecursiveCountsEveryFileItExamines) {
    const TempDir dir;
    std::filesystem::create_directories(dir / "in" / "sub");
    // Documents whose discarded first bytes are anything at all.
    std::mt19937 random(11);
    for (const char *name : {"in/a.qaw", "in/sub/b.dat"}) {
        std::vector<std::uint8_t> bytes = paragraphs(3);
        bytes[0] = static_cast<std::uint8_t>(random());
        bytes[1] = static_cast<std::uint8_t>(random());
        writeFile(dir / name, bytes);
    }
    std::vector<std::uint8_t> unsigned_ = paragraphs(3);
    // Flipping all bits guarantees a different byte at offset 2, the first of the two signature
    // bytes. The file keeps its .qaw name, yet must be skipped.
    unsigned_[2] ^= 0xFF;
    writeFile(dir / "in/lost.qaw", unsigned_);
    writeFile(dir / "in/notes.txt", "Shopping: bread.\n");

    const CommandResult run = runQaw(
        {"convert", "-r", dir / "in", "--outdir", dir / "out", "--report", dir / "report.jsonl"});
    // Skipped files are not failures, so the status stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    // The "2 of 2" counts the documents, and the skipped files are named apart: four files
    // examined, two converted, two passed over.
    EXPECT_TRUE(contains(run.err, "converted 2 of 2; 0 failed; 2 skipped (not documents)"))
        << run.err;
    std::vector<nlohmann::json> report;
    for (const std::string &line : qaw::test::lines(readFile(dir / "report.jsonl"))) {
        report.push_back(nlohmann::json::parse(line));
    }
    // The report has a line for each file examined, the skipped ones included.
    ASSERT_EQ(report.size(), 4U);
    for (const char *name : {"in/lost.qaw", "in/notes.txt"}) {
        // Lines are looked up by input path, so the test does not depend on the order in which the
        // directory is walked.
        const auto found = std::find_if(report.begin(), report.end(), [&](const auto &entry) {
            return entry.at("input") == (dir / name).string();
        });
        // The iterator is dereferenced next, so the test must stop here when no line matches.
        ASSERT_NE(found, report.end()) << name;
        const nlohmann::json &entry = *found;
        // The output must be present and empty; the default "?" makes a missing key fail.
        EXPECT_EQ(entry.value("output", "?"), "") << entry;
        EXPECT_EQ(entry.value("outcome", ""), "skipped") << entry;
        EXPECT_EQ(entry.value("verdict", ""), "not-a-document") << entry;
        EXPECT_TRUE(
            entry.value("reason", "").starts_with("not a Q&A Write document: offsets 2 and 3"))
            << entry;
    }
    const CommandResult summary = runQaw({"report", dir / "report.jsonl"});
    EXPECT_TRUE(contains(summary.out, "inputs: 4\n")) << summary.out;
    EXPECT_TRUE(contains(summary.out, "skipped: 2\n")) << summary.out;
    EXPECT_TRUE(contains(summary.out, "skipped: " + (dir / "in/lost.qaw").string() + ": not a Q&A"))
        << summary.out;
}

}  // namespace
