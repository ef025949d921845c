/*
 * Supplies the common 130-record document, and the module's reading of any bytes as a plain
 * yes-or-no result. severalWindows picks the content of each record by its number modulo 6, so a
 * test can tell what a given record holds. firstRecords and textStart derive a shorter document
 * and text positions from such a document.
 */
#include "support/salvage_support.h"

#include <gtest/gtest.h>

#include "qaw/host/memory_file.h"
#include "qaw/host/module.h"
#include "qaw/render/convert.h"
#include "qaw/test/host_module.h"

namespace qaw::salvage::test {

using writer::Attribute;

// Tests rely on particular records. Record 49 (49 % 6 = 1) stops inside its second paragraph, and
// record 129 (129 % 6 = 3) ends with a font code after its paragraph end. Changing the cases or
// the count alters what those tests see.
writer::Document severalWindows() {
    writer::Document document;
    for (int n = 0; n < 130; ++n) {
        writer::Record record;
        writer::Text &text = record.text;
        const std::string number = std::to_string(n);
        switch (n % 6) {
            case 0:
                text.chars("Record " + number)
                    .indent(2, 4)
                    .chars(" begins indented.")
                    .paragraphEnd();
                break;
            case 1:
                text.chars("Bold ").on(Attribute::Bold).chars(number).off(Attribute::Bold);
                text.tab().chars("after a tab").paragraphEnd().chars("and a second paragraph ");
                break;
            case 2:
                text.spacing(2).chars("spaced " + number).rightIndent(3).paragraphEnd();
                break;
            case 3:
                text.center().chars("   centred " + number).paragraphEnd().font(2);
                break;
            case 4:
                // Both numbers leave remainder 4 and so reach this case. Record 100 opens the
                // third window, and record 76 lies inside the second.
                if (n == 76 || n == 100) break;  // empty, inside a window and at its start
                text.chars("x\xFE" + number).code(0x23, 0x41, 0x42).code(0xFF).paragraphEnd();
                break;
            default:
                text.alignRight().chars(number).on(Attribute::Italic).paragraphEnd();
                record.leftIndent = 3;
                break;
        }
        document.records.push_back(record);
    }
    return document;
}

// Keeps everything but the records, the start record included. Asking for more records than there
// are appends empty ones.
writer::Document firstRecords(const writer::Document &document, std::size_t records) {
    writer::Document part = document;
    part.records.resize(records);
    return part;
}

// Adds up the text sizes straight after the index, so it holds only where no slack or layout area
// comes between the texts. Passing the number of records gives the end of the last text; a larger
// number is out of range.
std::size_t textStart(const writer::Document &document, std::size_t record) {
    std::size_t at = writer::file::kIndexStart + writer::file::kEntrySize * document.records.size();
    for (std::size_t n = 0; n < record; ++n) at += document.records[n].text.size();
    return at;
}

std::optional<std::string> moduleText(const Bytes &bytes, render::Format format) {
    const host::Module &module = qaw::test::hostModule();
    host::MemoryFile file(bytes);
    render::StringOutput output;
    const render::ConvertResult result =
        render::convert(module, file.hostFile(), format, render::CodePage{}, output);
    // Anything written to output before a failure is dropped, and the reason for the failure is
    // not passed on.
    if (!result.ok()) return std::nullopt;
    return output.text;
}

}  // namespace qaw::salvage::test
