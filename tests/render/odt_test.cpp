// ODT of the report: the package read back over zlib, its content.xml read with libxml2.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qaw/test/qaw_command.h"
#include "zip_reader.h"

namespace {

constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";

struct DocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
    void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};

// The package qaw wrote at path, read back; its error is "" when it reads cleanly.
qaw::test::ZipContents readPackage(const std::filesystem::path &path) {
    return qaw::test::readZip(qaw::test::readFile(path));
}

class Content {
  public:
    explicit Content(const std::string &xml)
        : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "content.xml", nullptr,
                             XML_PARSE_NONET)) {
        if (!doc_) return;
        context_.reset(xmlXPathNewContext(doc_.get()));
        const char *const spaces[][2] = {
            {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
            {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
            {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
            {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
            {"dc", "http://purl.org/dc/elements/1.1/"},
        };
        for (const auto &space : spaces) {
            xmlXPathRegisterNs(context_.get(), reinterpret_cast<const xmlChar *>(space[0]),
                               reinterpret_cast<const xmlChar *>(space[1]));
        }
    }
    bool parsed() const { return doc_ != nullptr; }

    // The string values of what expression selects.
    std::vector<std::string> values(const std::string &expression) const {
        std::vector<std::string> result;
        const std::unique_ptr<xmlXPathObject, ObjectFree> object(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar *>(expression.c_str()), context_.get()));
        if (!object || object->nodesetval == nullptr) return result;
        for (int i = 0; i < object->nodesetval->nodeNr; ++i) {
            xmlChar *text = xmlNodeGetContent(object->nodesetval->nodeTab[i]);
            result.emplace_back(text != nullptr ? reinterpret_cast<const char *>(text) : "");
            xmlFree(text);
        }
        return result;
    }
    std::size_t count(const std::string &expression) const { return values(expression).size(); }
    // The first value of what expression selects, or "".
    std::string value(const std::string &expression) const {
        const std::vector<std::string> all = values(expression);
        return all.empty() ? std::string() : all.front();
    }

    // Each automatic style's family and properties (every attribute below it, in order),
    // without its name.
    std::vector<std::string> automaticStyles() const {
        std::vector<std::string> styles;
        const std::unique_ptr<xmlXPathObject, ObjectFree> object(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar *>("//office:automatic-styles/style:style"),
            context_.get()));
        if (!object || object->nodesetval == nullptr) return styles;
        for (int i = 0; i < object->nodesetval->nodeNr; ++i) {
            std::string key;
            appendAttributes(object->nodesetval->nodeTab[i], key);
            styles.push_back(key);
        }
        return styles;
    }

    // The text of each body paragraph as an ODF reader takes it: a space in character data
    // is dropped at the paragraph's start and after another such space; text:s stands for
    // text:c spaces (one by default), text:tab for a tab.
    std::vector<std::string> paragraphTexts() const {
        std::vector<std::string> texts;
        const std::unique_ptr<xmlXPathObject, ObjectFree> object(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar *>("//office:text/text:p"), context_.get()));
        if (!object || object->nodesetval == nullptr) return texts;
        for (int i = 0; i < object->nodesetval->nodeNr; ++i) {
            std::string text;
            bool folding = true;  // a literal space here would be dropped
            appendOdfText(object->nodesetval->nodeTab[i], text, folding);
            texts.push_back(text);
        }
        return texts;
    }

  private:
    static void appendAttributes(const xmlNode *node, std::string &key) {
        for (const xmlAttr *attribute = node->properties; attribute != nullptr;
             attribute = attribute->next) {
            const std::string name = reinterpret_cast<const char *>(attribute->name);
            if (name == "name" && node->parent != nullptr &&
                std::string_view(reinterpret_cast<const char *>(node->parent->name)) ==
                    "automatic-styles") {
                continue;
            }
            xmlChar *value = xmlNodeGetContent(attribute->children);
            key += name + "=" + (value != nullptr ? reinterpret_cast<char *>(value) : "") + ";";
            xmlFree(value);
        }
        for (const xmlNode *child = node->children; child != nullptr; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            key += std::string("<") + reinterpret_cast<const char *>(child->name) + ">";
            appendAttributes(child, key);
        }
    }

    static void appendOdfText(const xmlNode *node, std::string &text, bool &folding) {
        for (const xmlNode *child = node->children; child != nullptr; child = child->next) {
            const std::string name = child->name != nullptr
                                         ? reinterpret_cast<const char *>(child->name)
                                         : std::string();
            if (child->type == XML_TEXT_NODE) {
                for (const char *c = reinterpret_cast<const char *>(child->content); *c != 0; ++c) {
                    const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
                    if (space && folding) continue;
                    text += space ? ' ' : *c;
                    folding = space;
                }
            } else if (child->type == XML_ELEMENT_NODE && name == "s") {
                xmlChar *count = xmlGetProp(child, reinterpret_cast<const xmlChar *>("c"));
                text.append(count != nullptr ? std::stoul(reinterpret_cast<char *>(count)) : 1,
                            ' ');
                xmlFree(count);
                folding = false;
            } else if (child->type == XML_ELEMENT_NODE && name == "tab") {
                text += '\t';
                folding = false;
            } else if (child->type == XML_ELEMENT_NODE) {
                appendOdfText(child, text, folding);
            }
        }
    }

    std::unique_ptr<xmlDoc, DocFree> doc_;
    std::unique_ptr<xmlXPathContext, ContextFree> context_;
};

class OdtFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto result = qaw::test::runQaw(
            {"convert", qaw::test::samplePath("report"), "--to", "odt", "-o", dir_ / "r.odt"});
        ASSERT_EQ(result.status, 0) << result.err;
        package_ = qaw::test::readFile(dir_ / "r.odt");
    }
    qaw::test::TempDir dir_;
    std::string package_;
};

TEST_F(OdtFormat, PackageStartsWithTheStoredMediaType) {
    // The local header of the first entry: signature, then the name at 30 and the bytes.
    ASSERT_GT(package_.size(), 30U + 8 + kMediaType.size());
    EXPECT_EQ(package_.substr(0, 4), std::string("PK\3\4", 4));
    EXPECT_EQ(package_.substr(30, 8), "mimetype");
    EXPECT_EQ(package_.substr(38, kMediaType.size()), kMediaType);

    const auto archive = qaw::test::readZip(package_);
    ASSERT_EQ(archive.error, "");
    ASSERT_FALSE(archive.items.empty());
    EXPECT_EQ(archive.items[0].name, "mimetype");
    EXPECT_EQ(archive.items[0].method, 0U);
    EXPECT_EQ(archive.items[0].bytes, kMediaType);
    std::vector<std::string> names;
    for (const auto &item : archive.items) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "content.xml",
                                               "styles.xml", "meta.xml"}));
    for (const auto &item : archive.items) EXPECT_FALSE(item.bytes.empty()) << item.name;
    EXPECT_NE(archive.entry("META-INF/manifest.xml").find("content.xml"), std::string::npos);
}

TEST_F(OdtFormat, EveryEntryHasTheSameFixedTime) {
    // Each local header, walked by its sizes: the DOS time at 10 and date at 12 are
    // 1980-01-01 00:00, not the conversion's, so that converting again gives the same bytes.
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(package_[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(package_[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::size_t entries = 0;
    for (std::size_t at = 0; package_.compare(at, 4, "PK\3\4", 4) == 0; ++entries) {
        ASSERT_LE(at + 30, package_.size());
        EXPECT_EQ(u16(at + 6) & 8, 0U) << "sizes in a data descriptor";
        EXPECT_EQ(u16(at + 10), 0U) << "time of entry " << entries;
        EXPECT_EQ(u16(at + 12), 0x21U) << "date of entry " << entries;
        at += 30 + u16(at + 26) + u16(at + 28) + u32(at + 18);
    }
    EXPECT_GE(entries, 5U);
}

TEST_F(OdtFormat, EveryStreamIsXmlAndTheManifestNamesEach) {
    const auto archive = readPackage(dir_ / "r.odt");
    ASSERT_EQ(archive.error, "");
    const std::string manifestXml = archive.entry("META-INF/manifest.xml");
    const Content manifest(manifestXml);
    ASSERT_TRUE(manifest.parsed());
    for (const auto &item : archive.items) {
        if (item.name == "mimetype" || item.name.starts_with("META-INF/")) continue;
        EXPECT_TRUE(Content(item.bytes).parsed()) << item.name;
        EXPECT_TRUE(qaw::test::contains(manifestXml, "manifest:full-path=\"" + item.name + "\""))
            << item.name;
    }
}

// The same document makes the same bytes, whenever and wherever it is converted.
TEST_F(OdtFormat, ConvertingAgainGivesTheSameBytes) {
    const qaw::test::TempDir other;
    const auto again = qaw::test::runQaw(
        {"convert", qaw::test::samplePath("report"), "--to", "odt", "-o", other / "r.odt"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(qaw::test::readFile(other / "r.odt") == package_);
}

TEST_F(OdtFormat, ContentCarriesTextAndFormatting) {
    const auto archive = readPackage(dir_ / "r.odt");
    ASSERT_EQ(archive.error, "");
    const Content content(archive.entry("content.xml"));
    ASSERT_TRUE(content.parsed());

    EXPECT_EQ(content.count("//office:text/text:p"), 18U);
    EXPECT_EQ(content.values("//office:text/text:p[1]"),
              std::vector<std::string>{"Quarterly Report"});
    // "bold" sits in a span whose automatic style makes it bold.
    const std::string bold =
        "//office:automatic-styles/style:style[style:text-properties/"
        "@fo:font-weight='bold']/@style:name";
    const std::vector<std::string> boldStyles = content.values(bold);
    ASSERT_FALSE(boldStyles.empty());
    bool boldWord = false;
    for (const std::string &name : boldStyles) {
        boldWord = boldWord ||
                   content.count("//text:span[@text:style-name='" + name + "'][.='bold']") == 1;
    }
    EXPECT_TRUE(boldWord);
    EXPECT_FALSE(content.values("//style:text-properties[@fo:font-style='italic']").empty());
    EXPECT_FALSE(content.values("//style:text-properties[@style:text-position]").empty());

    // Paragraph styles: ten columns of margin are one inch; the quoted block five more; the
    // hanging indent starts its first line five columns left of the others.
    const auto paragraphStyle = [&](const std::string &start) {
        const std::vector<std::string> names = content.values(
            "//office:text/text:p[starts-with(., '" + start + "')]/@text:style-name");
        return names.empty() ? std::string() : names.front();
    };
    const auto property = [&](const std::string &style, const std::string &attribute) {
        const std::vector<std::string> values = content.values(
            "//style:style[@style:name='" + style + "']/style:paragraph-properties/@" + attribute);
        return values.empty() ? std::string() : values.front();
    };
    const std::string block = paragraphStyle("This paragraph is indented five");
    EXPECT_EQ(property(block, "fo:margin-left"), "1.5000in");
    const std::string hanging = paragraphStyle("This paragraph has a hanging");
    EXPECT_EQ(property(hanging, "fo:margin-left"), "1.8000in");
    EXPECT_EQ(property(hanging, "fo:text-indent"), "-0.5000in");
    EXPECT_EQ(property(paragraphStyle("This paragraph stops"), "fo:margin-right"), "1.0000in");
    EXPECT_EQ(property(paragraphStyle("This paragraph has double"), "fo:line-height"), "176.5517%");
    EXPECT_EQ(property(paragraphStyle("Centred"), "fo:text-align"), "center");
    EXPECT_EQ(property(paragraphStyle("Aligned to the right"), "fo:text-align"), "right");
    EXPECT_EQ(property(paragraphStyle("2. Figures"), "fo:break-before"), "page");
    EXPECT_EQ(content.count("//office:text//text:tab"), 8U);
}

// The fidelity document: every format at its text, and spaces and tabs as typed.
class OdtFidelity : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const qaw::test::TempDir dir;
        const auto result = qaw::test::runQaw(
            {"convert", qaw::test::fixturePath("fidelity"), "--to", "odt", "-o", dir / "f.odt"});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto archive = readPackage(dir / "f.odt");
        ASSERT_EQ(archive.error, "");
        content_ = new Content(archive.entry("content.xml"));
        styles_ = new Content(archive.entry("styles.xml"));
        meta_ = new std::string(archive.entry("meta.xml"));
    }
    static void TearDownTestSuite() {
        delete content_;
        delete styles_;
        delete meta_;
    }
    // A property of the style of the span that holds exactly text.
    static std::string spanProperty(const std::string &text, const std::string &attribute) {
        const std::string style =
            content_->value("//office:text//text:span[.='" + text + "']/@text:style-name");
        if (style.empty()) return "(no span holds '" + text + "')";
        return content_->value("//style:style[@style:name='" + style +
                               "']/style:text-properties/@" + attribute);
    }
    // A property of the style of the paragraph whose text starts with start.
    static std::string paragraphProperty(const std::string &start, const std::string &attribute) {
        const std::string style = content_->value("//office:text/text:p[starts-with(., '" + start +
                                                  "')]/@text:style-name");
        if (style.empty()) return "(no paragraph starts '" + start + "')";
        return content_->value("//style:style[@style:name='" + style +
                               "']/style:paragraph-properties/@" + attribute);
    }
    // The display name and a property of the named style of the span that holds text.
    static std::pair<std::string, std::string> namedSpan(const std::string &text,
                                                         const std::string &attribute) {
        const std::string style = content_->value("//office:text//text:span[starts-with(., '" +
                                                  text + "')]/@text:style-name");
        const std::string at = "//office:styles/style:style[@style:name='" + style + "']";
        return {styles_->value(at + "/@style:display-name"),
                styles_->value(at + "/style:text-properties/@" + attribute)};
    }
    static Content *content_;   // NOLINT: one parse for the suite
    static Content *styles_;    // NOLINT
    static std::string *meta_;  // NOLINT
};
Content *OdtFidelity::content_ = nullptr;
Content *OdtFidelity::styles_ = nullptr;
std::string *OdtFidelity::meta_ = nullptr;

TEST_F(OdtFidelity, EachAttributeAndFontSitsOnItsText) {
    ASSERT_TRUE(content_->parsed());
    struct Case {
        const char *text;
        const char *attribute;
        const char *value;
    };
    const Case cases[] = {
        {"bold", "fo:font-weight", "bold"},
        {"italic", "fo:font-style", "italic"},
        {"underline", "style:text-underline-style", "solid"},
        {"strike", "style:text-line-through-style", "solid"},
        {"sup", "style:text-position", "30% 58%"},
        {"sub", "style:text-position", "-9% 58%"},
        {"all four", "fo:font-weight", "bold"},
        {"all four", "fo:font-style", "italic"},
        {"all four", "style:text-underline-style", "solid"},
        {"all four", "style:text-line-through-style", "solid"},
        {"font 1 ", "style:font-name", ""},  // the selector's style names the face
    };
    for (const Case &c : cases) {
        EXPECT_EQ(spanProperty(c.text, c.attribute), c.value) << c.text << " " << c.attribute;
    }
    // Plain text between attributes stands in its selector's span alone.
    EXPECT_EQ(content_->count("//office:text//text:span[.=' x']"), 0U);
    // Each selector's text stands in its named style, every one in the monospaced face.
    for (int n = 1; n <= 8; ++n) {
        const std::string selector = std::to_string(n);
        const auto [name, face] = namedSpan("font " + selector, "style:font-name");
        EXPECT_EQ(name, "Selector " + selector);
        EXPECT_EQ(face, "Courier New") << selector;
    }
    EXPECT_EQ(namedSpan("Fidelity", "fo:font-size").first, "Selector 1");
    EXPECT_EQ(namedSpan("Fidelity", "fo:font-size").second, "12.0000pt");
}

// One automatic style for each distinct paragraph format and attribute set: none repeats
// another's properties (the title and "bold" share one, as do most paragraphs).
TEST_F(OdtFidelity, NoAutomaticStyleRepeatsAnother) {
    const std::vector<std::string> styles = content_->automaticStyles();
    ASSERT_GT(styles.size(), 10U);
    const std::set<std::string> distinct(styles.begin(), styles.end());
    EXPECT_EQ(distinct.size(), styles.size());
}

TEST_F(OdtFidelity, EachParagraphFormatSitsOnItsParagraph) {
    ASSERT_TRUE(content_->parsed());
    struct Case {
        std::string start;
        const char *attribute;
        const char *value;
    };
    std::vector<Case> cases = {
        {"Left, as", "fo:text-align", "left"},
        {"Centred;", "fo:text-align", "center"},
        {"Right.", "fo:text-align", "right"},
        {"Indented four", "fo:margin-left", "1.4000in"},  // ten columns of margin, four more
        {"Indented four", "fo:text-indent", "0.4000in"},
        {"A hanging", "fo:margin-left", "1.8000in"},
        {"A hanging", "fo:text-indent", "-0.6000in"},
        {"Twenty columns", "fo:margin-right", "2.0000in"},
        {"A record indented", "fo:margin-left", "1.6000in"},
        {"A record indented", "fo:margin-right", "0.6000in"},
        {"Before a break", "fo:break-before", ""},
        {"after it, on the second", "fo:break-before", "page"},
        {"The third page", "fo:break-before", "page"},
        {"Two breaks in a row", "fo:break-before", "page"},
    };
    for (int n = 1; n <= 9; ++n) {
        // A single line is fixed at a sixth of an inch; wider lines are proportional to
        // the monospaced face's line height (2320 in 2048 of its size).
        static const char *const kHeights[] = {"12.0000pt", "176.5517%", "264.8276%",
                                               "353.1034%", "441.3793%", "529.6552%",
                                               "617.9310%", "706.2069%", "794.4828%"};
        cases.push_back({"Spacing " + std::to_string(n) + ":", "fo:line-height", kHeights[n - 1]});
    }
    for (const Case &c : cases) {
        EXPECT_EQ(paragraphProperty(c.start, c.attribute), c.value)
            << c.start << " " << c.attribute;
    }
    // Six page breaks: one in a paragraph, one at a paragraph's start, three in a row, whose
    // two blank pages are empty paragraphs, and one that ends the document before a blank page.
    EXPECT_EQ(content_->count("//office:text/text:p[@text:style-name = "
                              "//style:style[style:paragraph-properties/"
                              "@fo:break-before='page']/@style:name]"),
              6U);
}

TEST_F(OdtFidelity, SpacesAndTabsReadAsTyped) {
    ASSERT_TRUE(content_->parsed());
    const std::vector<std::string> texts = content_->paragraphTexts();
    const std::set<std::string> got(texts.begin(), texts.end());
    for (const char *line :
         {"Name      Amount     Date", "   three leading spaces, then    four inside",
          "        eight leading spaces", "a  b   c    d     e      f       g        h",
          "\ta leading tab", "1\t\ttwo tabs\t   spaces after a tab", "tab at the end\t",
          "0x20:  !\"#$%&'()*+,-./"}) {
        EXPECT_TRUE(got.contains(line)) << line;
    }
}

TEST_F(OdtFidelity, MetadataNamesTheDocumentAndTheProgram) {
    EXPECT_TRUE(qaw::test::contains(*meta_, "<dc:title>fidelity</dc:title>")) << *meta_;
    EXPECT_TRUE(qaw::test::contains(*meta_, "<meta:generator>qaw " QAW_TEST_VERSION)) << *meta_;
}

// A part of the ODT that qaw makes of document (next to it), or "" when there is none.
std::string convertedPart(const std::filesystem::path &document, const char *part) {
    std::filesystem::path odt = document;
    odt.replace_extension(".odt");
    const auto result = qaw::test::runQaw({"convert", document, "--to", "odt", "-o", odt});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto archive = readPackage(odt);
    EXPECT_EQ(archive.error, "");
    return archive.entry(part);
}

// The title comes from the file's name, whose bytes may be anything: the metadata must
// still parse as XML, which takes no control characters.
TEST(OdtTitle, IsTextEvenWhereTheFileNameIsNot) {
    const qaw::test::TempDir dir;
    const std::vector<std::uint8_t> document = qaw::test::documentFromMarkup("Text\n");
    for (const auto &one : qaw::test::titleCases()) {
        qaw::test::writeFile(dir / one.file, document);
        const Content meta(convertedPart(dir / one.file, "meta.xml"));
        ASSERT_TRUE(meta.parsed()) << one.file;
        EXPECT_EQ(meta.value("//dc:title"), one.title) << one.file;
    }
}

// The first line of a paragraph is indented its own way; the text after a break inside the
// paragraph goes on with the other lines.
TEST(OdtBreak, TextAfterABreakInsideAParagraphHasNoFirstLine) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "b.qaw", qaw::test::documentFromMarkup(
                                            "{indent 2 6}first line{page}after the break\n\n"
                                            "{page}{indent 2 6}starts with its break\n"));
    const Content content(convertedPart(dir / "b.qaw", "content.xml"));
    ASSERT_TRUE(content.parsed());
    const auto indent = [&](const std::string &text) {
        return content.value("//style:style[@style:name = //office:text/text:p[. = '" + text +
                             "']/@text:style-name]/style:paragraph-properties/@fo:text-indent");
    };
    EXPECT_EQ(indent("first line"), "0.4000in");
    EXPECT_EQ(indent("after the break"), "0.0000in");
    EXPECT_EQ(indent("starts with its break"), "0.4000in");
}

// Indents the page cannot hold stay on it, each line ten columns wide at least, the right
// indent giving way where they cross; indents that come to the same share one style.
TEST(OdtIndents, IndentsThePageCannotHoldAreKeptOnIt) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "i.qaw", qaw::test::documentFromMarkup(
                                            "{indent 200 230}beyond\n\n"
                                            "{indent 250 255}further\n\n"
                                            "{indent 40 45}{rindent 30}crossed{page}after\n"));
    const Content content(convertedPart(dir / "i.qaw", "content.xml"));
    ASSERT_TRUE(content.parsed());
    const auto property = [&](const std::string &text, const std::string &name) {
        return content.value("//style:style[@style:name = //office:text/text:p[. = '" + text +
                             "']/@text:style-name]/style:paragraph-properties/@fo:" + name);
    };
    const auto style = [&](const std::string &text) {
        return content.value("//office:text/text:p[. = '" + text + "']/@text:style-name");
    };
    const std::vector<std::array<std::string, 4>> cases = {
        // text, left, right, first line against the left
        {"beyond", "6.5000in", "0.0000in", "0.0000in"},
        {"further", "6.5000in", "0.0000in", "0.0000in"},
        {"crossed", "5.0000in", "1.0000in", "0.5000in"},
        {"after", "5.0000in", "1.0000in", "0.0000in"},
    };
    for (const auto &[text, left, right, first] : cases) {
        EXPECT_EQ(property(text, "margin-left"), left) << text;
        EXPECT_EQ(property(text, "margin-right"), right) << text;
        EXPECT_EQ(property(text, "text-indent"), first) << text;
    }
    EXPECT_EQ(style("beyond"), style("further"));
}

}  // namespace

// A faces file gives a selector's named style its face; the others keep the monospaced one.
TEST(OdtFaces, AMappedSelectorsStyleNamesItsFace) {
    const qaw::test::TempDir dir;
    qaw::test::writeFile(dir / "faces", "3 = DejaVu Serif\n");
    const auto result = qaw::test::runQaw({"convert", qaw::test::samplePath("report"), "--to",
                                           "odt", "--faces", dir / "faces", "-o", dir / "r.odt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto archive = readPackage(dir / "r.odt");
    ASSERT_EQ(archive.error, "");
    const Content content(archive.entry("content.xml"));
    const Content styles(archive.entry("styles.xml"));
    const auto face = [&](const std::string &text) {
        const std::string style = content.value("//office:text//text:span[starts-with(., '" + text +
                                                "')]/@text:style-name");
        return styles.value("//office:styles/style:style[@style:name='" + style +
                            "'][starts-with(@style:display-name, 'Selector ')]"
                            "/style:text-properties/@style:font-name");
    };
    EXPECT_EQ(face(" this sentence selector 3,"), "DejaVu Serif");
    EXPECT_EQ(face("Quarterly Report"), "Courier New");
}
