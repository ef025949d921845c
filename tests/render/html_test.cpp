// HTML of the report, read back with libxml2's HTML parser: paragraphs, and the classes of
// its spans and paragraphs resolved through the page's style sheet.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "qaw_command.h"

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
    std::string css;  // the rules of its class
    std::string text;
    bool lineBreak = false;  // holds a <br>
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
            const auto found = classes.find(attribute(node, "class"));
            return found == classes.end() ? std::string() : found->second;
        };
        if (name == "style") style += textOf(node);
        if (name == "p") {
            // The generator ends each paragraph's line inside the element.
            std::string text = textOf(node);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            page.paragraphs.push_back({name, css(), text, holdsLineBreak(node)});
        }
        if (name == "span") page.spans.push_back({name, css(), textOf(node)});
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
    const std::regex rule(R"(\.([A-Za-z0-9_-]+)\s*\{([^}]*)\})");
    for (std::sregex_iterator it(style.begin(), style.end(), rule), end; it != end; ++it) {
        classes[(*it)[1]] = (*it)[2];
    }
    Page page;
    collect(xmlDocGetRootElement(doc.get()), classes, page, style);
    return page;
}

bool has(const Element *element, const std::string &css) {
    return element != nullptr && element->css.find(css) != std::string::npos;
}

TEST(HtmlFormat, TheReportKeepsItsParagraphsAndFormatting) {
    const auto result =
        qaw::test::runQaw({"convert", qaw::test::samplePath("report"), "--to", "html", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Page page = parsePage(result.out);
    EXPECT_EQ(page.paragraphs.size(), 18U);

    EXPECT_TRUE(has(page.span("bold"), "font-weight: bold"));
    EXPECT_TRUE(has(page.span("italic"), "font-style: italic"));
    EXPECT_TRUE(has(page.span("underlined"), "underline"));
    EXPECT_TRUE(has(page.span("struck-through"), "line-through"));
    EXPECT_TRUE(has(page.span("all three at once"), "font-weight: bold"));
    EXPECT_TRUE(has(page.span("all three at once"), "font-style: italic"));
    EXPECT_FALSE(has(page.span(", "), "font-weight: bold"));
    EXPECT_TRUE(has(page.span(" this sentence in the third,"), "Arial"));

    EXPECT_TRUE(has(page.paragraph("Centred on the page."), "text-align:center"));
    EXPECT_TRUE(has(page.paragraph("Aligned to the right."), "text-align:right"));
    const Element *doubled = nullptr;
    for (const Element &p : page.paragraphs) {
        if (p.text.starts_with("This paragraph has double")) doubled = &p;
    }
    EXPECT_TRUE(has(doubled, "line-height:200"));
}

}  // namespace

namespace {

TEST(HtmlFormat, TheLetterKeepsItsBlankLinesAndTheSpacingOfItsWords) {
    const auto result =
        qaw::test::runQaw({"convert", qaw::test::samplePath("letter"), "--to", "html", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Page page = parsePage(result.out);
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
    EXPECT_TRUE(has(page.paragraph("Lowe Office Supplies"), "text-align:right"));
    // Nothing stands between two spans that the browser could show as a space.
    EXPECT_NE(result.out.find(">twelve filing cabinets</span><span"), std::string::npos);
    EXPECT_NE(result.out.find("white-space: pre-wrap"), std::string::npos);
}

}  // namespace
