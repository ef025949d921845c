/*
 * Builds the writer documents that the host tests read back, and passes on the shared module. Each
 * document is assembled record by record through chained text calls, then goes through
 * inMixedShape, and bytesOf turns the result into file bytes. Tests compare against exact
 * contents, so changing the small document means changing their expected paragraphs.
 */
#include "support/documents.h"

#include <string>

#include "qaw/test/host_module.h"
#include "qaw/test/mixed_shape.h"

namespace qaw::host::test {

using writer::Attribute;

const Module &testModule() {
    return qaw::test::hostModule();
}

writer::Document smallDocument() {
    writer::Document document;
    writer::Record first;
    first.text.chars("Hello ")
        .on(Attribute::Bold)
        .chars("world")
        .off(Attribute::Bold)
        .paragraphEnd()
        .tab()
        .chars("x")
        .paragraphEnd();
    writer::Record second;
    second.text.center().chars("Mid").paragraphEnd().spacing(2).font(3).chars("end").paragraphEnd();
    document.records = {first, second};
    return qaw::test::inMixedShape(std::move(document), 3);
}

writer::Document longDocument(int records) {
    writer::Document document;
    static constexpr Attribute kAttributes[] = {Attribute::Bold,        Attribute::Italic,
                                                Attribute::Underline,   Attribute::Strike,
                                                Attribute::Superscript, Attribute::Subscript};
    for (int r = 0; r < records; ++r) {
        writer::Record record;
        // Left indents cycle through 0 to 3 and right ones through 0 to 2, so the pair repeats
        // every 12 records.
        record.leftIndent = static_cast<std::int8_t>(r % 4);
        record.rightIndent = static_cast<std::int8_t>(r % 3);
        writer::Text &text = record.text;
        // One, two or three paragraphs in turn: 60 records give 120 paragraphs.
        const int paragraphs = 1 + r % 3;
        for (int p = 0; p < paragraphs; ++p) {
            // The tag is unique within the document, so a lost, repeated or misplaced paragraph
            // shows up in a comparison.
            const std::string tag = "r" + std::to_string(r) + "p" + std::to_string(p);
            // Bold and Strike sit at indexes 0 and 3, just where the off call below is skipped, so
            // this loop turns them on and never off.
            const Attribute attribute = kAttributes[(r + p) % 6];
            if ((r + p) % 5 == 0) text.center();
            if ((r + p) % 7 == 1) text.alignRight();
            if ((r + p) % 4 == 2) text.indent(static_cast<std::uint8_t>(p + 1), 0);
            if ((r + p) % 6 == 3) text.rightIndent(2);
            // A second paragraph exists only when r % 3 is 1 or 2, so the value is 2 or 3.
            if (p == 1) text.spacing(1 + r % 3);
            text.chars(tag + " plain ").on(attribute).chars("marked");
            // Some attributes stay on across the paragraph end, and across records.
            if ((r + p) % 3 != 0) text.off(attribute);
            text.font(1 + (r + p) % 8).chars(" tail");
            if (p == 0 && r % 5 == 4) text.tab().chars("tabbed");
            // The first such record is number 10, so documents of fewer than 11 records have no
            // page break.
            if (r % 11 == 10) text.pageBreak();
            text.paragraphEnd();
        }
        document.records.push_back(record);
    }
    return qaw::test::inMixedShape(std::move(document), static_cast<std::uint64_t>(records));
}

std::vector<std::uint8_t> bytesOf(const writer::Document &document) {
    return writer::build(document);
}

}  // namespace qaw::host::test
