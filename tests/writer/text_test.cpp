/*
 * Pins down the bytes that Text's calls append and the arguments it must refuse. Both tests are
 * tables of callables, each run on a fresh Text of its own. The first compares the result with the
 * expected bytes; the second wants std::invalid_argument and the earlier content left as it was.
 */
#include <qaw/writer/text.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "printers.h"

namespace qaw::writer {
namespace {

// Converts each char to unsigned, so \xFF compares as 0xFF even where char is signed.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Text, EachCallAppendsItsBytes) {
    struct Row {
        const char *name;
        std::function<void(Text &)> make;
        // A row holding zero bytes gives its length (8), because a string built from a bare
        // literal ends at the first NUL.
        std::string expected;
    };
    const std::vector<std::uint8_t> broken = {0xFF, 0xFF, 0xFF};
    const std::vector<Row> rows = {
        {"characters, controls and high bytes", [](Text &t) { t.chars("A\x01\x9B\xFE"); },
         "A\x01\x9B\xFE"},
        {"paragraph end, tab, page break", [](Text &t) { t.paragraphEnd().tab().pageBreak(); },
         "\xFF\x01\xFF\x04\xFF\x40"},
        {"attributes on",
         [](Text &t) {
             // An attribute's off code is its on code plus 0x10: Bold is 0x80 here and 0x90 in the
             // next row.
             t.on(Attribute::Bold).on(Attribute::Italic).on(Attribute::Subscript);
             t.on(Attribute::Superscript).on(Attribute::Underline).on(Attribute::Strike);
         },
         "\xFF\x80\xFF\x81\xFF\x83\xFF\x84\xFF\x85\xFF\x86"},
        {"attributes off",
         [](Text &t) {
             t.off(Attribute::Bold).off(Attribute::Italic).off(Attribute::Subscript);
             t.off(Attribute::Superscript).off(Attribute::Underline).off(Attribute::Strike);
         },
         "\xFF\x90\xFF\x91\xFF\x93\xFF\x94\xFF\x95\xFF\x96"},
        {"fonts 1 and 8", [](Text &t) { t.font(1).font(8); }, "\xFF\x88\xFF\x8F"},
        {"spacing 1 and 9", [](Text &t) { t.spacing(1).spacing(9); },
         std::string("\xFF\x24"
                     "1\0\xFF\x24"
                     "9\0",
                     8)},
        {"alignment", [](Text &t) { t.center().alignRight(); }, "\xFF\x41\xFF\x42"},
        {"indents", [](Text &t) { t.indent(4, 0xFE).rightIndent(7); },
         std::string("\xFF\x21\x04\xFE\xFF\x22\x07\0", 8)},
        {"any code", [](Text &t) { t.code(0x50).code(0x23, 0xFF, 0x01); },
         "\xFF\x50\xFF\x23\xFF\x01"},
        {"raw bytes", [&](Text &t) { t.chars("a").raw(broken); }, "a\xFF\xFF\xFF"},
    };
    for (const Row &row : rows) {
        Text text;
        row.make(text);
        EXPECT_EQ(text.bytes(), bytes(row.expected)) << row.name;
    }
}

TEST(Text, WhatTheLanguageCannotSayIsRefusedAndLeavesTheText) {
    // The numbers lie just outside the accepted ranges, 1 to 8 for fonts and 1 to 9 for spacing.
    // The two good bytes before 0xFF would show up if chars appended before checking the whole
    // string.
    const std::vector<std::function<void(Text &)>> refused = {
        [](Text &t) { t.chars("ab\xFF"); }, [](Text &t) { t.font(0); },
        [](Text &t) { t.font(9); },         [](Text &t) { t.spacing(0); },
        [](Text &t) { t.spacing(10); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        Text text;
        text.chars("kept");
        EXPECT_THROW(refused[i](text), std::invalid_argument) << i;
        EXPECT_EQ(text.bytes(), bytes("kept")) << i;
    }
}

}  // namespace
}  // namespace qaw::writer
