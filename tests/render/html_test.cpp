// HTML read back with libxml2's HTML parser: paragraphs, page breaks, the title, and the
// classes of spans and paragraphs resolved through the page's style sheet.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qaw/test/qaw_command.h"

namespace {

struct DocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

std::string textOf(const xmlNode *node) {
    std::string text;
    for (const xmlNode *child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            text += reinterpret_cast<const char *>(child->content);
        }
        if (child->type == XML_ELEMENT_NODE) text += textOf(child);
    }
    return text;
}

std::string attribute(const xmlNode *node, const char *name) {
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (value == nullptr) return {};
    std::string result = reinterpret_cast<const char *>(value);
    xmlFree(value);
    return result;
}

struct Element {
    std::string name;
    std::string css;  // the rules of its classes, then its style attribute
    std::string text;
    bool lineBreak = false;  // holds a <br>
    std::string classes;
};

bool holdsLineBreak(const xmlNode *node) {
    for (const xmlNode *child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "br")) {
            return true;
        }
    }
    return false;
}

// The page as a list of its p and span elements, in order.
struct Page {
    std::vector<Element> paragraphs;
    std::vector<Element> spans;
    std::vector<std::string> blocks;  // "p" and "hr" in order
    std::string title;
    std::string generator;
    std::map<std::string, std::string> classes;

    const Element *span(const std::string &text) const {
        for (const Element &e : spans) {
            if (e.text == text) return &e;
        }
        return nullptr;
    }
    const Element *paragraph(const std::string &text) const {
        for (const Element &e : paragraphs) {
            if (e.text == text) return &e;
        }
        return nullptr;
    }
};

void collect(const xmlNode *node, const std::map<std::string, std::string> &classes, Page &page,
             std::string &style) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char *>(node->name);
        const auto css = [&] {
            std::string rules;
            std::istringstream names(attribute(node, "class"));
            for (std::string one; names >> one;) {
                const auto found = classes.find(one);
                if (found != classes.end()) rules += found->second;
            }
            return rules + attribute(node, "style");
        };
        if (name == "style") style += textOf(node);
        if (name == "title") page.title = textOf(node);
        if (name == "meta" && attribute(node, "name") == "generator") {
            page.generator = attribute(node, "content");
        }
        if (name == "hr") page.blocks.push_back(name + "." + attribute(node, "class"));
        if (name == "p") {
            page.paragraphs.push_back(
                {name, css(), textOf(node), holdsLineBreak(node), attribute(node, "class")});
            page.blocks.push_back(name);
        }
        if (name == "span")
            page.spans.push_back({name, css(), textOf(node), false, attribute(node, "class")});
        collect(node->children, classes, page, style);
    }
}

Page parsePage(const std::string &html) {
    if (html.empty()) return {};
    const std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), "report.html", "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc) return {};
    // First pass for the style sheet, second with the classes resolved.
    Page ignored;
    std::string style;
    collect(xmlDocGetRootElement(doc.get()), {}, ignored, style);
    std::map<std::string, std::string> classes;
    const std::regex rule(R"((?:^|\s)\.([A-Za-z0-9_-]+)\s*\{([^}]*)\})");
    for (std::sregex_iterator it(style.begin(), style.end(), rule), end; it != end; ++it) {
        classes[(*it)[1]] = (*it)[2];
    }
    Page page;
    collect(xmlDocGetRootElement(doc.get()), classes, page, style);
    page.classes = classes;
    return page;
}

bool has(const Element *element, const std::string &css) {
    return element != nullptr && element->css.find(css) != std::string::npos;
}

std::string html(const std::filesystem::path &document) {
    const auto result = qaw::test::runQaw({"convert", document, "--to", "html", "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

std::string text(const std::filesystem::path &document) {
    const auto result = qaw::test::runQaw({"convert", document, "--to", "text", "-o", "-"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// The text output's paragraphs, split at page breaks as the page splits them, without the
// empty rests that page breaks leave.
std::vector<std::string> textParagraphs(const std::string &text) {
    std::vector<std::string> out;
    for (const std::string &line : qaw::test::lines(text)) {
        std::size_t at = 0;
        for (std::size_t page = line.find('\f'); page != std::string::npos;
             page = line.find('\f', at)) {
            if (page != at) out.push_back(line.substr(at, page - at));
            at = page + 1;
        }
        if (at != line.size() || at == 0) out.push_back(line.substr(at));
    }
    return out;
}

TEST(HtmlFormat, TheReportKeepsItsParagraphsAndFormatting) {
    const Page page = parsePage(html(qaw::test::samplePath("report")));
    EXPECT_EQ(page.paragraphs.size(), 18U);
    EXPECT_EQ(page.title, "report");

    EXPECT_TRUE(has(page.span("bold"), "font-weight: bold"));
    EXPECT_TRUE(has(page.span("italic"), "font-style: italic"));
    EXPECT_TRUE(has(page.span("underlined"), "text-decoration-line: underline"));
    EXPECT_TRUE(has(page.span("struck-through"), "text-decoration-line: line-through"));
    EXPECT_TRUE(has(page.span("2"), "vertical-align: 3.6pt"));  // 30 % of 12pt
    for (const char *rule : {"font-weight: bold", "font-style: italic", "underline"}) {
        EXPECT_TRUE(has(page.span("all three at once"), rule)) << rule;
    }
    EXPECT_EQ(page.span(", "), nullptr);  // plain text stands in no span
    // Every selector in the monospaced face, each in a class of its own.
    EXPECT_TRUE(has(page.span(" this sentence selector 3,"), "'Courier New', Courier, monospace"));
    EXPECT_EQ(page.span(" this sentence selector 3,")->classes, "sel3");

    EXPECT_TRUE(has(page.paragraph("Centred on the page."), "text-align: center"));
    EXPECT_TRUE(has(page.paragraph("Aligned to the right."), "text-align: right"));
    const auto starting = [&](std::string_view start) -> const Element * {
        for (const Element &p : page.paragraphs) {
            if (p.text.starts_with(start)) return &p;
        }
        return nullptr;
    };
    // Twips as points: 240 a line, 144 a column.
    EXPECT_TRUE(has(starting("This paragraph has double"), "line-height: 24pt"));
    EXPECT_TRUE(has(starting("This paragraph is indented"), "margin-left: 108pt"));
    EXPECT_TRUE(has(starting("This paragraph has a hanging"), "margin-left: 129.6pt"));
    EXPECT_TRUE(has(starting("This paragraph has a hanging"), "text-indent: -36pt"));
    EXPECT_TRUE(has(starting("This paragraph stops"), "margin-right: 72pt"));

    // Each format is one class, shared by the paragraphs in it.
    std::set<std::string> used;
    for (const Element &p : page.paragraphs) {
        EXPECT_TRUE(page.classes.contains(p.classes)) << p.classes;
        used.insert(p.classes);
    }
    EXPECT_EQ(used.size(), 7U);

    // The page breaks stand before the headings that begin the second and third pages.
    const auto heading = [&](std::string_view name) {
        for (std::size_t i = 0, p = 0; i < page.blocks.size(); ++i) {
            if (page.blocks[i] != "p") continue;
            if (page.paragraphs[p++].text == name) return i;
        }
        return std::size_t{0};
    };
    ASSERT_EQ(std::count(page.blocks.begin(), page.blocks.end(), "hr.page-break"), 2);
    EXPECT_EQ(page.blocks[heading("2. Figures") - 1], "hr.page-break");
    EXPECT_EQ(page.blocks[heading("3. Outlook") - 1], "hr.page-break");
}

TEST(HtmlFormat, TheLetterKeepsItsBlankLinesAndTheSpacingOfItsWords) {
    const std::string out = html(qaw::test::samplePath("letter"));
    const Page page = parsePage(out);
    ASSERT_EQ(page.paragraphs.size(), 21U);  // the lines of its text
    std::size_t blank = 0;
    for (const Element &p : page.paragraphs) {
        // An empty paragraph holds a line break, or it would take no room on the page.
        if (p.text.empty()) {
            EXPECT_TRUE(p.lineBreak);
            ++blank;
        }
    }
    EXPECT_EQ(blank, 7U);
    EXPECT_TRUE(has(page.paragraph("Lowe Office Supplies"), "text-align: right"));
    EXPECT_NE(out.find("white-space: pre-wrap; tab-size: 8;"), std::string::npos);
    EXPECT_NE(out.find("font-family: 'Courier New', Courier, monospace"), std::string::npos);
}

// What the page says is what the text output says, whatever the characters: markup
// characters escaped, runs of spaces, leading spaces and tabs as they are, page breaks
// between paragraphs.
TEST(HtmlFormat, ThePageHoldsTheTextOutputCharacterForCharacter) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "marks.qaw",
                         qaw::test::documentFromMarkup("   <b>bold</b> & \"quoted\" 'too' > less\n"
                                                       "\n"
                                                       "Name      Amount{tab}{tab}Date  {b}x{/b}\n"
                                                       "\n"
                                                       "before{page}after {byte 130}{byte 225}\n"
                                                       "{page}\n"
                                                       "{u}under {s}both{/u} struck{/s}\n"));
    for (const std::filesystem::path &document :
         {dir / "marks.qaw", qaw::test::samplePath("letter"), qaw::test::samplePath("report")}) {
        const Page page = parsePage(html(document));
        std::vector<std::string> shown;
        for (const Element &p : page.paragraphs) shown.push_back(p.text);
        EXPECT_EQ(shown, textParagraphs(text(document))) << document;
    }
    // Underlined and struck at once: one rule for the pair, as neither alone gives both.
    const std::string out = html(dir / "marks.qaw");
    const Page page = parsePage(out);
    ASSERT_NE(page.span("both"), nullptr);
    EXPECT_EQ(page.span("both")->classes, "u s");
    EXPECT_TRUE(qaw::test::contains(out, ".u.s { text-decoration-line: underline line-through; }"));
    EXPECT_EQ(std::count(page.blocks.begin(), page.blocks.end(), "hr.page-break"), 2);
}

// The title is the file's name without its extension: escaped, and text even where the
// name's bytes are not. The program names itself with its version, as in the ODT.
TEST(HtmlFormat, TheHeadNamesTheFileAndTheProgram) {
    const qaw::test::TempDir dir;
    const std::vector<std::uint8_t> document = qaw::test::documentFromMarkup("Text\n");
    for (const auto &one : qaw::test::titleCases()) {
        qaw::test::writeFile(dir / one.file, document);
        const Page page = parsePage(html(dir / one.file));
        EXPECT_EQ(page.title, one.title) << one.file;
        EXPECT_EQ(page.generator, "qaw " QAW_TEST_VERSION) << one.file;
    }
}

// Past the table's size, formats are written where they apply, so every paragraph keeps
// its own.
TEST(HtmlFormat, ADocumentOfManyFormatsKeepsEachParagraphsOwn) {
    std::string markup;
    for (int i = 0; i < 300; ++i) {
        markup += "{indent " + std::to_string(i % 50) + " " + std::to_string(i / 50) + "}" +
                  (i % 2 != 0 ? "{right}" : "") + "Line " + std::to_string(i) + "\n\n";
    }
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "many.qaw", qaw::test::documentFromMarkup(markup));
    const Page page = parsePage(html(dir / "many.qaw"));
    ASSERT_EQ(page.paragraphs.size(), 300U);
    for (int i : {0, 1, 299}) {
        const Element &p = page.paragraphs[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.text, "Line " + std::to_string(i));
        EXPECT_TRUE(has(&p, i % 2 != 0 ? "text-align: right" : "text-align: left")) << i;
    }
    EXPECT_TRUE(has(&page.paragraphs[299], "margin-left: 424.8pt"));  // (49 + 10) columns
    EXPECT_FALSE(page.paragraphs[299].css.empty());
}

// Indents the page cannot hold stay on it, each line ten columns wide at least, the right
// indent giving way where they cross; indents that come to the same share one class.
TEST(HtmlFormat, IndentsThePageCannotHoldAreKeptOnIt) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "i.qaw", qaw::test::documentFromMarkup(
                                            "@record left=-128\nfar\n\n@record left=0\n"
                                            "{indent 200 230}beyond\n\n"
                                            "{indent 250 255}further\n\n"
                                            "{indent 40 45}{rindent 30}crossed{page}after\n"));
    const Page page = parsePage(html(dir / "i.qaw"));
    const std::vector<std::array<std::string, 2>> cases = {
        {"far", "margin-left: 0pt; margin-right: 0pt; text-indent: 0pt;"},
        {"beyond", "margin-left: 468pt; margin-right: 0pt; text-indent: 0pt;"},
        {"further", "margin-left: 468pt; margin-right: 0pt; text-indent: 0pt;"},
        {"crossed", "margin-left: 360pt; margin-right: 72pt; text-indent: 36pt;"},
        {"after", "margin-left: 360pt; margin-right: 72pt; text-indent: 0pt;"},
    };
    std::map<std::string, const Element *> byText;
    for (const Element &p : page.paragraphs) byText[p.text] = &p;
    for (const auto &[text, declarations] : cases) {
        EXPECT_TRUE(has(byText[text], declarations)) << text;
    }
    ASSERT_TRUE(byText["beyond"] != nullptr && byText["further"] != nullptr);
    EXPECT_EQ(byText["beyond"]->classes, byText["further"]->classes);
}

// A paragraph takes the format it ends in, on both sides of a page break inside it: held
// until its end when short, written as it comes (the format learnt beforehand) when long.
TEST(HtmlFormat, AParagraphTakesTheFormatItEndsInHeldOrStreamed) {
    for (const std::size_t words : {std::size_t{3}, std::size_t{20000}}) {
        std::string markup = "Before.\n\n";
        for (std::size_t i = 0; i < words; ++i) {
            markup += i % 7 == 0 ? "{b}word{/b} " : "word ";
            if (i == words / 2) markup += "{page}";
        }
        markup += "{indent 2 6}{right}\n\nAfter.\n";
        const qaw::test::TempDir dir;
        qaw::test::writeFile(dir / "long.qaw", qaw::test::documentFromMarkup(markup));
        const Page page = parsePage(html(dir / "long.qaw"));
        ASSERT_EQ(page.paragraphs.size(), 4U) << words;
        EXPECT_EQ(page.blocks, (std::vector<std::string>{"p", "p", "hr.page-break", "p", "p"}));
        EXPECT_TRUE(has(&page.paragraphs[0], "text-align: left")) << words;
        EXPECT_TRUE(has(&page.paragraphs[1], "text-align: right")) << words;
        EXPECT_TRUE(has(&page.paragraphs[2], "text-align: right")) << words;
        // The first line is indented, and the text after the break goes on with the others.
        EXPECT_TRUE(has(&page.paragraphs[1], "text-indent: 28.8pt")) << words;
        EXPECT_TRUE(has(&page.paragraphs[2], "text-indent: 0pt")) << words;
        EXPECT_TRUE(has(&page.paragraphs[3], "text-align: left")) << words;
        std::vector<std::string> shown;
        for (const Element &p : page.paragraphs) shown.push_back(p.text);
        EXPECT_EQ(shown, textParagraphs(text(dir / "long.qaw"))) << words;
    }
}

}  // namespace
