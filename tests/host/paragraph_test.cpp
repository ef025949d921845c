// The paragraph model: which properties a paragraph and its runs take, and how the state
// announced at the start of every read leaves them alone.
#include <gtest/gtest.h>

#include "qaw/host/paragraph.h"

namespace qaw::host {
namespace {

void text(ParagraphBuilder &builder, std::string_view bytes) {
    builder.characters({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()});
}

// What the module sends at the start of every read, here for a state of plain text, font
// `font`, indents `indents` and spacing `spacing`.
void announce(ParagraphBuilder &builder, std::uint32_t font, Indents indents, std::uint32_t spacing,
              AttributeSet on = {}) {
    for (Attribute which : {Attribute::Bold, Attribute::Italic, Attribute::Subscript,
                            Attribute::Superscript, Attribute::Underline, Attribute::Strike}) {
        builder.attribute(which, on.has(which));
    }
    builder.indents(indents);
    builder.spacing(spacing);
    builder.font(font);
    builder.alignment(Alignment::Left);
}

Piece run(std::string bytes, AttributeSet attributes = {}, std::uint32_t font = 1) {
    return {PieceKind::Text, std::move(bytes), {attributes, font}};
}

AttributeSet with(std::initializer_list<Attribute> attributes) {
    AttributeSet set;
    for (Attribute which : attributes) set.set(which, true);
    return set;
}

TEST(ParagraphModel, ParagraphPropertiesAtTheEndApplyToTheWholeParagraph) {
    ParagraphCollector collector;
    ParagraphBuilder builder(collector);
    text(builder, "first ");
    builder.alignment(Alignment::Center);
    text(builder, "centred");
    builder.spacing(480);
    builder.indents({1440, 288, 720});
    EXPECT_EQ(builder.paragraphEnd(), ParagraphAnswer::Continue);
    // The module resets alignment after the paragraph; indents and spacing stay in force.
    builder.alignment(Alignment::Left);
    text(builder, "second");
    builder.paragraphEnd();

    ASSERT_EQ(collector.paragraphs.size(), 2U);
    const Paragraph &first = collector.paragraphs[0];
    EXPECT_EQ(first.pieces, std::vector<Piece>{run("first centred")});
    EXPECT_EQ(first.properties, (ParagraphProperties{{1440, 288, 720}, Alignment::Center, 480}));
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(collector.paragraphs[1].properties,
              (ParagraphProperties{{1440, 288, 720}, Alignment::Left, 480}));
}

TEST(ParagraphModel, CharacterPropertiesApplyFromWhereTheyAreSent) {
    ParagraphCollector collector;
    ParagraphBuilder builder(collector);
    text(builder, "a");
    builder.attribute(Attribute::Bold, true);
    text(builder, "b");
    builder.tab();
    builder.attribute(Attribute::Italic, true);
    builder.font(3);
    text(builder, "c");
    builder.attribute(Attribute::Bold, false);
    builder.pageBreak();
    text(builder, "d");
    builder.paragraphEnd();
    // Still italic and font 3 in the next paragraph.
    text(builder, "e");
    builder.paragraphEnd();

    ASSERT_EQ(collector.paragraphs.size(), 2U);
    const AttributeSet bold = with({Attribute::Bold});
    const AttributeSet both = with({Attribute::Bold, Attribute::Italic});
    const AttributeSet italic = with({Attribute::Italic});
    const std::vector<Piece> expected = {
        run("a"),
        run("b", bold),
        {PieceKind::Tab, "", {bold, 1}},
        run("c", both, 3),
        {PieceKind::PageBreak, "", {italic, 3}},
        run("d", italic, 3),
    };
    EXPECT_EQ(collector.paragraphs[0].pieces, expected);
    EXPECT_EQ(collector.paragraphs[1].pieces, std::vector<Piece>{run("e", italic, 3)});
}

// A stop between two runs, the next read announcing the same state again: the runs join as
// if nothing had come between them.
TEST(ParagraphModel, AnnouncedStateThatRepeatsChangesNothing) {
    ParagraphCollector collector;
    ParagraphBuilder builder(collector);
    const Indents indents{1440, 0, 1440};
    announce(builder, 1, {0, 0, 0}, 240);
    builder.attribute(Attribute::Underline, true);
    text(builder, "one ");
    announce(builder, 1, {0, 0, 0}, 240, with({Attribute::Underline}));
    text(builder, "run");
    builder.indents(indents);
    builder.paragraphEnd();
    announce(builder, 1, indents, 240, with({Attribute::Underline}));
    text(builder, "next");
    builder.paragraphEnd();

    ASSERT_EQ(collector.paragraphs.size(), 2U);
    const AttributeSet underline = with({Attribute::Underline});
    EXPECT_EQ(collector.paragraphs[0].pieces, std::vector<Piece>{run("one run", underline)});
    EXPECT_EQ(collector.paragraphs[1].pieces, std::vector<Piece>{run("next", underline)});
    EXPECT_EQ(collector.paragraphs[1].properties.indents, indents);
}

TEST(ParagraphModel, TextAfterTheLastParagraphEndIsHandedOnAtTheEnd) {
    struct Sink : ParagraphCollector {
        void endOfDocument() override { endedAfter = paragraphs.size(); }
        std::size_t endedAfter = 0;
    } sink;
    ParagraphBuilder builder(sink);
    builder.answer = ParagraphAnswer::Stop;
    text(builder, "done");
    EXPECT_EQ(builder.paragraphEnd(), ParagraphAnswer::Stop);
    text(builder, "tail");
    builder.endOfDocument();
    builder.endOfDocument();  // nothing left: no empty paragraph

    ASSERT_EQ(sink.paragraphs.size(), 2U);
    EXPECT_EQ(sink.paragraphs[1].pieces, std::vector<Piece>{run("tail")});
    EXPECT_FALSE(sink.paragraphs[1].ended);
    EXPECT_EQ(sink.endedAfter, 2U);
}

}  // namespace
}  // namespace qaw::host
