#include "qaw/render/html_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generator.h"
#include "html_style.h"
#include "markup_escape.h"
#include "qaw/host/paragraph.h"
#include "qaw/render/paragraph_layout.h"

namespace qaw::render {
namespace {

// Enough to make each write to the output worth its call.
constexpr std::size_t kSpillSize = 16 * 1024;

// What the survey learns for the page: the formats, and the format of each paragraph too
// long to hold until its end, so that the page can stream it from its start.
struct Survey {
    // Events (a character, a tab, a code) past which a paragraph is streamed.
    static constexpr std::size_t kHeldAtMost = 16 * 1024;
    ParagraphFormats formats;
    std::vector<std::pair<std::size_t, host::ParagraphProperties>> streamed;  // by index
};

// Follows a replay's paragraph formats without keeping its text.
class FormatSurvey : public host::FormatFollower {
  public:
    explicit FormatSurvey(Survey &survey) : survey_(survey) {}

    void characters(std::span<const std::uint8_t> bytes) override {
        events_ += bytes.size();
        content_ = content_ || !bytes.empty();
        if (!bytes.empty()) write();
    }
    void tab() override {
        ++events_;
        content_ = true;
        write();
    }
    void pageBreak() override {
        ++events_;
        content_ = true;
        brokenAfterText_ = written_;
    }
    host::ParagraphAnswer paragraphEnd() override {
        end();
        return host::ParagraphAnswer::Continue;
    }
    void endOfDocument() override {
        if (content_) end();
    }
    void font(std::uint32_t number) override {
        (void)number;
        ++events_;
    }
    void attribute(host::Attribute which, bool on) override {
        (void)which, (void)on;
        ++events_;
    }

  private:
    void write() {
        continued_ = continued_ || brokenAfterText_;
        written_ = true;
    }
    void end() {
        survey_.formats.add(format());
        if (continued_) survey_.formats.add(afterBreak(format()));
        if (events_ > Survey::kHeldAtMost) survey_.streamed.emplace_back(paragraph_, format());
        ++paragraph_;
        events_ = 0;
        content_ = false;
        written_ = brokenAfterText_ = continued_ = false;
    }

    Survey &survey_;
    std::size_t paragraph_ = 0;
    std::size_t events_ = 0;  // since the last paragraph end
    bool content_ = false;    // text, a tab or a break since the last paragraph end
    bool written_ = false;    // text or a tab since the last paragraph end
    bool brokenAfterText_ = false;
    bool continued_ = false;  // text after a break that came after text
};

// Writes the page from the second replay. A paragraph's format is the one in force at its
// end, so a paragraph is held until then, its <p> tags waiting for their class; one the
// survey found too long to hold is written as it comes, in the format the survey saw.
class PageSink : public host::FormatFollower {
  public:
    PageSink(const CodePage &codePage, const Faces &faces, Output &output, const Survey &survey)
        : codePage_(codePage.escaped(kMarkupEscapes).value()),
          faces_(faces),
          output_(output),
          survey_(survey) {}

    void head(std::string_view title) {
        out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
        out_ += "<meta name=\"generator\" content=\"";
        out_ += kGenerator;
        out_ += "\">\n<title>";
        appendEscaped(title, out_);
        out_ += "</title>\n<style>\n";
        appendStyleSheet(survey_.formats, faces_, out_);
        out_ += "</style>\n</head>\n<body>\n";
        startParagraph();
        spill();
    }

    void characters(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return;
        openPart();
        written_ = true;
        setSpan(character_);
        replaced_ += codePage_.append(bytes, text());
        spill();
    }
    void tab() override {
        openPart();
        written_ = true;
        setSpan(character_);
        text() += '\t';
    }
    void pageBreak() override {
        closePart();
        broken_ = true;
        blankPage_ = true;
        text() += "<hr class=\"";
        text() += kPageBreakClass;
        text() += "\">\n";
    }
    host::ParagraphAnswer paragraphEnd() override {
        // An empty paragraph is a blank line, which needs a line break to take room; the
        // empty rest after a page break is not.
        if (!open_ && !broken_) {
            openPart();
            text() += "<br>";
        }
        endParagraph();
        return host::ParagraphAnswer::Continue;
    }
    void endOfDocument() override {
        if (open_ || broken_) endParagraph();
    }
    void font(std::uint32_t number) override { character_.font = number; }
    void attribute(host::Attribute which, bool on) override {
        character_.attributes.set(which, on);
    }
    std::size_t replacedBytes() const { return replaced_; }

    void finish() {
        endOfDocument();
        // A break that ends the document still starts a blank page, as in the text and the
        // ODT; a browser breaks a printed page only before a box, so an empty one follows.
        if (blankPage_) out_ += "<p></p>\n";
        out_ += "</body>\n</html>\n";
        output_.write(out_);
        out_.clear();
        output_.flush();
    }

  private:
    // Where the paragraph's markup goes: straight out when streamed, else held.
    std::string &text() { return streamed_ ? out_ : held_; }

    void startParagraph() {
        const auto &streamed = survey_.streamed;
        while (nextStreamed_ < streamed.size() && streamed[nextStreamed_].first < paragraph_) {
            ++nextStreamed_;
        }
        streamed_ = nextStreamed_ < streamed.size() && streamed[nextStreamed_].first == paragraph_;
    }
    void openPart() {
        if (open_) return;
        open_ = true;
        blankPage_ = false;
        span_ = {};
        text() += "<p";
        // Text after a break that came after text goes on with the paragraph's lines.
        const bool afterText = broken_ && written_;
        if (streamed_) {
            const host::ParagraphProperties &format = survey_.streamed[nextStreamed_].second;
            appendFormat(afterText ? afterBreak(format) : format, out_);
        } else {
            waiting_.emplace_back(held_.size(), afterText);
        }
        text() += '>';
    }
    void closePart() {
        if (!open_) return;
        setSpan({});
        text() += "</p>\n";
        open_ = false;
    }
    void endParagraph() {
        closePart();
        if (!streamed_) {
            // Each waiting <p> gets the format the paragraph ended in.
            std::string format;
            appendFormat(this->format(), format);
            std::string continued;
            appendFormat(afterBreak(this->format()), continued);
            std::size_t from = 0;
            for (const auto &[at, afterText] : waiting_) {
                out_.append(held_, from, at - from);
                out_ += afterText ? continued : format;
                from = at;
            }
            out_.append(held_, from);
            held_.clear();
            waiting_.clear();
        }
        broken_ = false;
        written_ = false;
        ++paragraph_;
        startParagraph();
        spill();
    }
    // The attribute that gives a <p> its format: a class of the style sheet, or the
    // declarations themselves for a format past the sheet's table.
    void appendFormat(const host::ParagraphProperties &format, std::string &out) const {
        if (const std::optional<std::size_t> index = survey_.formats.find(format)) {
            out += " class=\"";
            out += kParagraphClassPrefix;
            out += std::to_string(*index);
        } else {
            out += " style=\"";
            appendParagraphDeclarations(format, out);
        }
        out += '"';
    }
    // Plain text in selector 1 stands in no span at all.
    void setSpan(const host::CharacterProperties &properties) {
        if (properties == span_) return;
        std::string &to = text();
        if (span_ != host::CharacterProperties{}) to += "</span>";
        span_ = properties;
        if (properties == host::CharacterProperties{}) return;
        to += "<span class=\"";
        appendCharacterClasses(properties, to);
        to += "\">";
    }
    void spill() {
        if (out_.size() < kSpillSize) return;
        output_.write(out_);
        out_.clear();
    }

    const CodePage codePage_;  // escaping the markup characters
    const Faces faces_;
    Output &output_;
    const Survey &survey_;
    std::string out_;
    std::string held_;  // the paragraph so far, when held
    // Where in held_ each <p> takes its format, and whether text went before it and a break.
    std::vector<std::pair<std::size_t, bool>> waiting_;
    host::CharacterProperties character_;
    host::CharacterProperties span_;  // of the span open in the paragraph
    std::size_t paragraph_ = 0;       // paragraphs ended so far
    std::size_t nextStreamed_ = 0;    // in survey_.streamed
    bool streamed_ = false;           // this paragraph is written as it comes
    bool open_ = false;               // a <p> is open
    bool broken_ = false;             // the paragraph held a page break
    bool written_ = false;            // the paragraph held text or a tab
    bool blankPage_ = false;          // nothing written since the last page break
    std::size_t replaced_ = 0;
};

}  // namespace

struct HtmlWriter::Parts {
    Parts(const CodePage &codePage, const Faces &faces, Output &output, std::string_view pageTitle)
        : title(pageTitle), survey(surveyed), page(codePage, faces, output, surveyed) {}
    std::string title;
    Survey surveyed;
    FormatSurvey survey;
    PageSink page;
};

HtmlWriter::HtmlWriter(const CodePage &codePage, Output &output, std::string_view title,
                       const Faces &faces)
    : parts_(std::make_unique<Parts>(codePage, faces, output, title)) {}

HtmlWriter::~HtmlWriter() = default;

host::EventSink &HtmlWriter::survey() {
    return parts_->survey;
}

host::EventSink &HtmlWriter::startPage() {
    parts_->page.head(parts_->title);
    return parts_->page;
}

std::size_t HtmlWriter::replacedBytes() const {
    return parts_->page.replacedBytes();
}

void HtmlWriter::finish() {
    parts_->page.finish();
}

}  // namespace qaw::render
