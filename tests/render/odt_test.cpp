// ODT of the report: the package opened with libzip, its content.xml read with libxml2.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "qaw_command.h"

namespace {

constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";

struct ZipClose {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct DocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
    void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};

std::string entry(zip_t *archive, const char *name) {
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0) return {};
    zip_file_t *file = zip_fopen(archive, name, 0);
    if (file == nullptr) return {};
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    return read == static_cast<zip_int64_t>(stat.size) ? bytes : std::string();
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

  private:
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

    int error = 0;
    const std::unique_ptr<zip_t, ZipClose> archive(
        zip_open((dir_ / "r.odt").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    ASSERT_TRUE(archive) << "libzip error " << error;
    EXPECT_STREQ(zip_get_name(archive.get(), 0, 0), "mimetype");
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive.get(), 0, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
    EXPECT_EQ(entry(archive.get(), "mimetype"), kMediaType);
    for (const char *name : {"META-INF/manifest.xml", "content.xml", "styles.xml", "meta.xml"}) {
        EXPECT_FALSE(entry(archive.get(), name).empty()) << name;
    }
    EXPECT_NE(entry(archive.get(), "META-INF/manifest.xml").find("content.xml"), std::string::npos);
}

TEST_F(OdtFormat, ContentCarriesTextAndFormatting) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipClose> archive(
        zip_open((dir_ / "r.odt").c_str(), ZIP_RDONLY, &error));
    ASSERT_TRUE(archive);
    const Content content(entry(archive.get(), "content.xml"));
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
    EXPECT_EQ(property(paragraphStyle("This paragraph has double"), "fo:line-height"), "200.0000%");
    EXPECT_EQ(property(paragraphStyle("Centred"), "fo:text-align"), "center");
    EXPECT_EQ(property(paragraphStyle("Aligned to the right"), "fo:text-align"), "right");
    EXPECT_EQ(property(paragraphStyle("2. Figures"), "fo:break-before"), "page");
    EXPECT_EQ(content.count("//office:text//text:tab"), 8U);
}

}  // namespace
