// Writes the seed corpus of the fuzz targets: small documents from the writer (a few KB, so
// that every target runs fast), every code of the text language, several windows and damaged
// variants, each behind the module target's control bytes.
#include <qaw/writer/document.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qaw::writer::Attribute;
using qaw::writer::Document;
using qaw::writer::FileShape;
using qaw::writer::Record;

// All the codes go into one record, so its paragraph ends, page break and raw codes fall inside a
// record rather than at its edge. Underline and Strike are on together for "us", which gives a run
// with two attributes at once; the other attributes are on one at a time.
Document everyCode() {
    Document doc;
    Record record;
    record.text.chars("Plain ")
        .on(Attribute::Bold)
        .chars("bold")
        .off(Attribute::Bold)
        .on(Attribute::Italic)
        .chars("italic")
        .off(Attribute::Italic)
        .on(Attribute::Underline)
        .on(Attribute::Strike)
        .chars("us")
        .off(Attribute::Underline)
        .off(Attribute::Strike)
        .on(Attribute::Superscript)
        .chars("2")
        .off(Attribute::Superscript)
        .on(Attribute::Subscript)
        .chars("i")
        .off(Attribute::Subscript)
        .tab()
        .font(3)
        .spacing(2)
        .chars("x")
        .paragraphEnd()
        .center()
        .chars("   centred")
        .paragraphEnd()
        .alignRight()
        .chars("right")
        .paragraphEnd()
        .indent(4, 8)
        .chars("        indented")
        .rightIndent(6)
        .paragraphEnd()
        .pageBreak()
        .code(0x23, 'a', 'b')
        .code(0x50)
        .chars("end")
        .paragraphEnd();
    doc.records.push_back(record);
    return doc;
}

// Builds count short records whose left indents cycle through 0 to 3. The start value is narrowed
// to 16 bits, so it must fit there.
Document numbered(int count, int start) {
    Document doc;
    doc.startRecord = static_cast<std::int16_t>(start);
    for (int i = 0; i < count; ++i) {
        Record record;
        record.leftIndent = static_cast<std::int8_t>(i % 4);
        record.text.chars("record " + std::to_string(i));
        // Every third record has no paragraph end, so records 2, 5, 8 and so on leave their
        // paragraph open at the record boundary. With a count of 60, 120 or 150 the last record is
        // one of these and the document ends in an open paragraph; with 10 the last record, 9,
        // closes its own.
        if (i % 3 != 2) record.text.paragraphEnd();
        doc.records.push_back(record);
    }
    return doc;
}

// Writes control first and document straight after it, with no separator or length between them.
// An empty control leaves the document alone in the file. An existing file of that name is
// replaced.
void write(const std::filesystem::path &path, const std::vector<std::uint8_t> &control,
           const std::vector<std::uint8_t> &document) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(control.data()),
              static_cast<std::streamsize>(control.size()));
    out.write(reinterpret_cast<const char *>(document.data()),
              static_cast<std::streamsize>(document.size()));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // The converter and salvage targets share their seeds: documents alone.
    const std::vector<std::string> converters = {"text", "html", "odt", "events", "salvage"};
    // The folders must exist before the first write, since opening an output stream creates no
    // folder. Folders left from an earlier run are accepted.
    std::filesystem::create_directories(dir / "module");
    for (const std::string &target : converters) std::filesystem::create_directories(dir / target);

    // Each document in the writer's own shape and in two shapes of other programs, so that
    // the fuzzers start from files laid out in every way the format allows.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> documents;
    // One counter serves all the foreign shapes and goes into their names, so names stay distinct
    // and a rerun uses the same seeds: "every-code" takes 1 and 2, "empty" 3 and 4.
    std::uint64_t shapeSeed = 0;
    // Takes doc by value because its shape is overwritten for the two foreign builds. The same
    // damage goes into all three.
    auto add = [&](const std::string &name, Document doc, const qaw::writer::Damage &damage) {
        documents.push_back({name, qaw::writer::build(doc, damage)});
        for (int k = 0; k < 2; ++k) {
            doc.shape = qaw::writer::foreignShape(++shapeSeed);
            documents.push_back(
                {name + "-foreign-" + std::to_string(shapeSeed), qaw::writer::build(doc, damage)});
        }
    };
    add("every-code", everyCode(), {});
    add("empty", Document{}, {});
    add("windows-120", numbered(120, 0), {});
    add("windows-150-start-75", numbered(150, 75), {});
    // The list is built before the first pass, so the counter is raised once and stays the same
    // through both passes.
    for (const FileShape &shape : {FileShape{}, qaw::writer::foreignShape(++shapeSeed)}) {
        Document doc = numbered(60, 0);
        doc.shape = shape;
        const auto base = qaw::writer::build(doc);
        const std::string suffix =
            shape == FileShape{} ? "" : "-foreign-" + std::to_string(shapeSeed);
        // The last two cuts follow the size of base, which must be at least 5 bytes because the
        // subtraction is unsigned.
        for (std::size_t cut : {std::size_t{3}, std::size_t{30}, std::size_t{200}, base.size() / 2,
                                base.size() - 5}) {
            documents.push_back(
                {"truncated-" + std::to_string(cut) + suffix, qaw::writer::truncate(base, cut)});
        }
    }
    {
        qaw::writer::Damage damage;
        // Claims 32767 records where 60 are built.
        damage.recordCount = 0x7FFF;
        add("count-past-end", numbered(60, 0), damage);
    }
    {
        qaw::writer::Damage damage;
        damage.textLength = {{3, 40000}};
        add("long-record", numbered(10, 0), damage);
    }

    // Control bytes: stop every, fail read, fail seek, fail tell, max read, resume mode, move.
    const std::vector<std::vector<std::uint8_t>> controls = {{0, 0, 0, 0, 0, 0, 0, 0},
                                                             {1, 0, 0, 0, 0, 0, 0, 0},
                                                             {2, 0, 0, 0, 0, 1, 0, 0},
                                                             {1, 0, 0, 0, 7, 3, 5, 0},
                                                             {3, 4, 2, 1, 0, 2, 0, 0}};
    int n = 0;
    for (const auto &[name, bytes] : documents) {
        // The suffix is the row's index: "empty-3" carries 1, 0, 0, 0, 7, 3, 5, 0, a stop at every
        // 1 with max read 7, resume mode 3 and move 5.
        for (std::size_t c = 0; c < controls.size(); ++c) {
            write(dir / "module" / (name + "-" + std::to_string(c)), controls[c], bytes);
        }
        for (const std::string &target : converters) write(dir / target / name, {}, bytes);
        ++n;
    }
    std::printf("%d documents\n", n);
    return 0;
}
