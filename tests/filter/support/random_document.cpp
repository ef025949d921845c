/*
 * Builds a document record by record, drawing each choice from one generator seeded by the caller.
 * Since the draws share one sequence, adding, removing or moving a single pick changes everything
 * generated after it. The finished document passes through inMixedShape before it is returned.
 */
#include "random_document.h"

#include <random>

#include <string>
#include "qaw/test/mixed_shape.h"

namespace qaw::test {

writer::Document randomDocument(std::uint32_t seed, int records, RecordFlags flags) {
    using writer::Attribute;
    std::mt19937 rng(seed);
    // Gives 0 to n - 1. n must be positive, since the remainder by 0 is undefined.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    constexpr Attribute kAttributes[] = {Attribute::Bold,      Attribute::Underline,
                                         Attribute::Italic,    Attribute::Superscript,
                                         Attribute::Subscript, Attribute::Strike};
    writer::Document doc;
    doc.layout.leftMargin = static_cast<std::int16_t>(50 + 10 * pick(5));
    for (int r = 0; r < records; ++r) {
        writer::Record record;
        // Ranges from -1 to 3, so negative indents occur as well.
        record.leftIndent = static_cast<std::int8_t>(pick(5) - 1);
        record.rightIndent = static_cast<std::int8_t>(pick(4));
        writer::Text &text = record.text;
        // Zero pieces are possible, which leaves a record with a paragraph end alone or with no
        // text at all.
        const int pieces = pick(7);
        for (int p = 0; p < pieces; ++p) {
            // Values 12 and 13 have no case of their own and fall to default, so words come up
            // twice as often as any other piece.
            switch (pick(14)) {
                case 0:
                    text.on(kAttributes[pick(6)]);
                    break;
                case 1:
                    text.off(kAttributes[pick(6)]);
                    break;
                case 2:
                    text.font(1 + pick(8));
                    break;
                case 3:
                    text.spacing(1 + pick(9));
                    break;
                case 4:
                    text.center().chars(std::string(pick(4), ' '));
                    break;
                case 5:
                    text.alignRight();
                    break;
                case 6:
                    text.indent(static_cast<std::uint8_t>(pick(6)),
                                static_cast<std::uint8_t>(pick(8)))
                        .chars(std::string(pick(6), ' '));
                    break;
                case 7:
                    text.rightIndent(static_cast<std::uint8_t>(pick(6)));
                    break;
                case 8:
                    text.tab();
                    break;
                case 9:
                    text.pageBreak();
                    break;
                case 10:
                    // Codes 0x25 to 0x38, each with two operands; the case below covers 0x43 to
                    // 0x6A without operands.
                    text.code(static_cast<std::uint8_t>(0x25 + pick(20)), 'p', 'q');
                    break;
                case 11:
                    text.code(static_cast<std::uint8_t>(0x43 + pick(40)));
                    break;
                default: {
                    std::string word;
                    // The length is drawn once, when the loop starts, and gives 1 to 8 letters.
                    for (int i = 1 + pick(8); i > 0; --i) word += static_cast<char>('a' + pick(26));
                    if (pick(4) == 0) word += ' ';
                    text.chars(word);
                }
            }
            if (pick(3) == 0) text.paragraphEnd();
        }
        // Most records end their paragraph; some let it run into the next record.
        if (pick(4) != 0) text.paragraphEnd();
        // The flags test comes first, so Running draws nothing here. With Own the extra draws
        // shift the sequence, and the same seed gives different texts from the second record on.
        if (flags == RecordFlags::Own && pick(3) == 0) {
            record.flags = static_cast<std::uint8_t>(pick(256));
        }
        doc.records.push_back(std::move(record));
    }
    // The sum is made in 64 bits, so a seed near the 32-bit limit does not wrap. Seed 7 with 120
    // records passes 127.
    return inMixedShape(std::move(doc), seed + static_cast<std::uint64_t>(records));
}

}  // namespace qaw::test
