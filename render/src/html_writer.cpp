#include "qaw/render/html_writer.h"

#include <array>

#include "html_style.h"
#include "qaw/host/paragraph.h"

namespace qaw::render {
namespace {

// Enough to make each write to the output worth its call.
constexpr std::size_t kSpillSize = 16 * 1024;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Bytes of UTF-8 that cannot stand as they are in an HTML text: markup, and the lead byte
// of the C1 controls. The C0 controls and DEL are no text in HTML either; the code page
// sends tabs and page breaks as their own events, so any that reach here are replaced.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (std::size_t c = 0; c < 0x20; ++c) special[c] = true;
    special[0x7F] = true;
    special['&'] = special['<'] = special['>'] = special[0xC2] = true;
    return special;
}();

void appendEscaped(std::string_view utf8, std::string &out) {
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t run = at;
        while (run < utf8.size() && !kSpecial[static_cast<unsigned char>(utf8[run])]) ++run;
        out.append(utf8.data() + at, run - at);
        if (run == utf8.size()) return;
        const auto c = static_cast<unsigned char>(utf8[run]);
        at = run + 1;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case 0xC2:
                if (at < utf8.size() && static_cast<unsigned char>(utf8[at]) < 0xA0) {
                    out += kReplacement;  // U+0080 to U+009F
                    ++at;
                } else {
                    out += static_cast<char>(c);
                }
                break;
            default:
                out += kReplacement;
        }
    }
}

// Follows a replay's paragraph formats without keeping its text.
class FormatSurvey : public host::EventSink {
  public:
    explicit FormatSurvey(ParagraphFormats &formats) : formats_(formats) {}

    void characters(std::span<const std::uint8_t> bytes) override {
        if (!bytes.empty()) open_ = true;
    }
    void tab() override { open_ = true; }
    void pageBreak() override { open_ = true; }
    host::ParagraphAnswer paragraphEnd() override {
        formats_.add(format_);
        open_ = false;
        return host::ParagraphAnswer::Continue;
    }
    void endOfDocument() override {
        if (open_) formats_.add(format_);
        open_ = false;
    }
    void spacing(std::uint32_t twips) override { format_.spacing = twips; }
    void alignment(host::Alignment which) override { format_.alignment = which; }
    void indents(const host::Indents &value) override { format_.indents = value; }

  private:
    ParagraphFormats &formats_;
    host::ParagraphProperties format_;
    bool open_ = false;  // text since the last paragraph end
};

class PageWriter : public host::ParagraphSink {
  public:
    PageWriter(const CodePage &codePage, Output &output, const ParagraphFormats &formats)
        : codePage_(codePage), output_(output), formats_(formats) {}

    void head(std::string_view title) {
        out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"generator\" content=\"qaw\">\n<title>";
        appendEscaped(title, out_);
        out_ += "</title>\n<style>\n";
        appendStyleSheet(formats_, out_);
        out_ += "</style>\n</head>\n<body>\n";
        spill();
    }

    void paragraph(const host::Paragraph &paragraph) override {
        const std::optional<std::size_t> format = formats_.find(paragraph.properties);
        bool open = false;
        bool broken = false;  // the paragraph held a page break
        for (const host::Piece &piece : paragraph.pieces) {
            if (piece.kind == host::PieceKind::PageBreak) {
                if (open) closeParagraph();
                open = false;
                broken = true;
                out_ += "<hr class=\"";
                out_ += kPageBreakClass;
                out_ += "\">\n";
                continue;
            }
            if (!open) openParagraph(paragraph.properties, format);
            open = true;
            setSpan(piece.properties);
            if (piece.kind == host::PieceKind::Tab) {
                out_ += '\t';
            } else {
                utf8_.clear();
                replaced_ += codePage_.append(
                    std::span(reinterpret_cast<const std::uint8_t *>(piece.text.data()),
                              piece.text.size()),
                    utf8_);
                appendEscaped(utf8_, out_);
            }
        }
        // An empty paragraph is a blank line, which needs a line break to take room; the
        // empty rest after a page break is not.
        if (!open && !broken) {
            openParagraph(paragraph.properties, format);
            out_ += "<br>";
            open = true;
        }
        if (open) closeParagraph();
        spill();
    }

    std::size_t replacedBytes() const { return replaced_; }

    void finish() {
        out_ += "</body>\n</html>\n";
        output_.write(out_);
        out_.clear();
        output_.flush();
    }

  private:
    void openParagraph(const host::ParagraphProperties &properties,
                       std::optional<std::size_t> format) {
        if (format) {
            out_ += "<p class=\"";
            out_ += kParagraphClassPrefix;
            out_ += std::to_string(*format);
        } else {
            out_ += "<p style=\"";
            appendParagraphDeclarations(properties, out_);
        }
        out_ += "\">";
        span_ = {};
    }
    void closeParagraph() {
        setSpan({});
        out_ += "</p>\n";
    }
    // Plain text in font 1 stands in no span at all.
    void setSpan(const host::CharacterProperties &properties) {
        if (properties == span_) return;
        if (span_ != host::CharacterProperties{}) out_ += "</span>";
        span_ = properties;
        if (properties == host::CharacterProperties{}) return;
        out_ += "<span class=\"";
        appendCharacterClasses(properties, out_);
        out_ += "\">";
    }
    void spill() {
        if (out_.size() < kSpillSize) return;
        output_.write(out_);
        out_.clear();
    }

    const CodePage &codePage_;
    Output &output_;
    const ParagraphFormats &formats_;
    std::string out_;
    std::string utf8_;
    host::CharacterProperties span_;  // of the span open in the paragraph
    std::size_t replaced_ = 0;
};

}  // namespace

struct HtmlWriter::Parts {
    Parts(const CodePage &codePage, Output &output, std::string_view pageTitle)
        : title(pageTitle), survey(formats), page(codePage, output, formats), builder(page) {}
    std::string title;
    ParagraphFormats formats;
    FormatSurvey survey;
    PageWriter page;
    host::ParagraphBuilder builder;
};

HtmlWriter::HtmlWriter(const CodePage &codePage, Output &output, std::string_view title)
    : parts_(std::make_unique<Parts>(codePage, output, title)) {}

HtmlWriter::~HtmlWriter() = default;

host::EventSink &HtmlWriter::survey() {
    return parts_->survey;
}

host::EventSink &HtmlWriter::startPage() {
    parts_->page.head(parts_->title);
    return parts_->builder;
}

std::size_t HtmlWriter::replacedBytes() const {
    return parts_->page.replacedBytes();
}

void HtmlWriter::finish() {
    parts_->builder.flush();
    parts_->page.finish();
}

}  // namespace qaw::render
