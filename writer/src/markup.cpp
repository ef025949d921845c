// Markup lines: directives, paragraphs, and the records the paragraphs go into.
#include <qaw/writer/markup.h>

#include "markup_parts.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace qaw::writer {

// what() carries the line number in front, while message_ keeps the bare text.
MarkupError::MarkupError(int line, const std::string &message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message),
      line_(line),
      message_(message) {}

namespace {

using detail::number;
using detail::Paragraph;
using detail::Setting;

// Splits the source into lines and gathers text lines into one open paragraph, which a blank line,
// a directive or the end of the source closes and places into records. An instance serves one
// parse, since the result is moved out of it.
class DocumentParser {
  public:
    Document parse(std::string_view source) {
        if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
        int lineNumber = 0;
        while (!source.empty() || lineNumber == 0) {
            const std::size_t end = std::min(source.find('\n'), source.size());
            line(source.substr(0, end), ++lineNumber);
            // The last line may lack a newline; end + 1 would then pass the end of the source,
            // hence the min.
            source.remove_prefix(std::min(end + 1, source.size()));
        }
        // The last paragraph need not be followed by a blank line.
        endParagraph();
        // Checked here because @start may come before the records it counts. With two records in
        // the document, @start 2 passes and @start 3 fails; 0 passes in any document.
        if (start_ && *start_ > static_cast<long>(doc_.records.size())) {
            throw MarkupError(startLine_, "start record " + std::to_string(*start_) +
                                              " lies past the document's " +
                                              std::to_string(doc_.records.size()) + " records");
        }
        doc_.startRecord = static_cast<std::int16_t>(start_.value_or(0));
        return std::move(doc_);
    }

  private:
    [[noreturn]] static void fail(int lineNumber, const std::string &message) {
        throw MarkupError(lineNumber, message);
    }

    // Trailing blanks and the carriage return of a CRLF line are dropped first, so a line of
    // spaces counts as blank. Leading blanks stay, so an indented @ is ordinary text.
    void line(std::string_view text, int lineNumber) {
        const std::size_t last = text.find_last_not_of(" \t\r");
        text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
        if (text.empty()) {
            endParagraph();
        } else if (text.starts_with("@@")) {
            // Drops one of the two signs: "@@home" becomes the text "@home".
            textLine(text.substr(1), lineNumber);
        } else if (text.starts_with("@#")) {
            // A comment; it neither ends nor joins a paragraph.
        } else if (text.front() == '@') {
            // The open paragraph is placed before the directive acts, so new settings reach only
            // the paragraphs after it.
            endParagraph();
            directive(text.substr(1), lineNumber);
        } else {
            textLine(text, lineNumber);
        }
    }

    void textLine(std::string_view text, int lineNumber) {
        if (!paragraph_) paragraph_.emplace();
        detail::appendLine(*paragraph_, text, lineNumber);
    }

    // Skips word 0, the directive's name, and splits each other word at its first '=', so a value
    // may itself contain one. "left=" and "=4" both fail. The views point into the source text.
    static std::vector<Setting> settings(const std::vector<std::string_view> &w, int lineNumber) {
        std::vector<Setting> result;
        for (std::size_t k = 1; k < w.size(); ++k) {
            const std::size_t equals = w[k].find('=');
            if (equals == std::string_view::npos || equals == 0 || equals + 1 == w[k].size()) {
                fail(lineNumber, "@" + std::string(w[0]) + " takes key=value settings, not '" +
                                     std::string(w[k]) + "'");
            }
            result.push_back({w[k].substr(0, equals), w[k].substr(equals + 1)});
        }
        return result;
    }

    void directive(std::string_view text, int lineNumber) {
        const std::vector<std::string_view> w = detail::words(text);
        // A lone "@" has no words; its empty name falls through to the unknown directive error.
        const std::string_view name = w.empty() ? std::string_view() : w[0];
        if (name == "layout") {
            layout(settings(w, lineNumber), lineNumber);
        } else if (name == "record") {
            record(settings(w, lineNumber), lineNumber);
        } else if (name == "start") {
            if (w.size() != 2) fail(lineNumber, "@start takes one record number, as in @start 2");
            // A later @start replaces an earlier one, together with the line its error would name.
            start_ = number(w[1], 0, 32767, "the start record", lineNumber);
            startLine_ = lineNumber;
        } else if (name == "foreign") {
            // Lines count from 1, so 0 means no @foreign line has been seen.
            if (foreignLine_ != 0) {
                fail(lineNumber, "a second @foreign line (the first is line " +
                                     std::to_string(foreignLine_) + ")");
            }
            doc_.shape = detail::foreignDirective(settings(w, lineNumber), lineNumber);
            foreignLine_ = lineNumber;
        } else if (name == "together" || name == "apart") {
            if (w.size() != 1) fail(lineNumber, "@" + std::string(name) + " takes no settings");
            together_ = name == "together";
            // Closes the record even when the mode does not change, so the next paragraph starts a
            // new one.
            recordOpen_ = false;
        } else {
            fail(lineNumber, "unknown directive @" + std::string(name));
        }
    }

    // Works on two copies of the current layout, one in columns and one in raw values, and stores
    // the copy whose keys were used. Keys left out keep their present value. With no settings the
    // layout stays as it is.
    void layout(const std::vector<Setting> &settings, int lineNumber) {
        Layout &l = doc_.layout;
        // Raw values are in thousandths of the scale: raw 40 at scale 2000 is 80 columns. The
        // product is taken in 32 bits, since 16 would overflow.
        auto columns = [&](std::int16_t raw) {
            return static_cast<std::int16_t>(static_cast<std::int32_t>(raw) * l.scale / 1000);
        };
        // Columns are stored at scale 1000, where raw values and columns are equal. Margins the
        // line does not name are converted too, so they keep their column count under the new
        // scale.
        Layout byColumns{columns(l.pageWidth), columns(l.leftMargin), columns(l.rightMargin), 1000};
        Layout byRaw = l;
        bool columnKeys = false;
        bool rawKeys = false;
        for (const Setting &s : settings) {
            const auto value = [&] {
                return static_cast<std::int16_t>(
                    number(s.value, -32768, 32767, std::string(s.key), lineNumber));
            };
            if (s.key == "width") {
                byColumns.pageWidth = value(), columnKeys = true;
            } else if (s.key == "left") {
                byColumns.leftMargin = value(), columnKeys = true;
            } else if (s.key == "right") {
                byColumns.rightMargin = value(), columnKeys = true;
            } else if (s.key == "raw-width") {
                byRaw.pageWidth = value(), rawKeys = true;
            } else if (s.key == "raw-left") {
                byRaw.leftMargin = value(), rawKeys = true;
            } else if (s.key == "raw-right") {
                byRaw.rightMargin = value(), rawKeys = true;
            } else if (s.key == "scale") {
                byRaw.scale = value(), rawKeys = true;
            } else {
                fail(lineNumber, "@layout has no setting '" + std::string(s.key) + "'");
            }
        }
        // The two forms cannot mix, as one of them replaces the scale that the other's values
        // depend on.
        if (columnKeys && rawKeys) {
            fail(lineNumber,
                 "@layout takes columns (width, left, right) or raw values (raw-width, raw-left, "
                 "raw-right, scale), not both");
        }
        if (columnKeys) l = byColumns;
        if (rawKeys) l = byRaw;
    }

    // Sets what later records start with. The indents hold until another @record changes them,
    // while the flags go to one record. No record is created here, so a @record with no paragraph
    // after it adds nothing to the document.
    void record(const std::vector<Setting> &settings, int lineNumber) {
        for (const Setting &s : settings) {
            if (s.key == "flags") {
                nextFlags_ =
                    static_cast<std::uint8_t>(number(s.value, 0, 255, "the flag byte", lineNumber));
                continue;
            }
            const auto value = static_cast<std::int8_t>(
                number(s.value, -128, 127, "the " + std::string(s.key) + " indent", lineNumber));
            if (s.key == "left") {
                leftIndent_ = value;
            } else if (s.key == "right") {
                rightIndent_ = value;
            } else {
                fail(lineNumber, "@record has no setting '" + std::string(s.key) + "'");
            }
        }
        // An open record already has its indents, so the next paragraph must start a new one to
        // get these.
        recordOpen_ = false;
    }

    void newRecord(int lineNumber) {
        if (doc_.records.size() == file::kMaxRecords) {
            fail(lineNumber, "the document would pass 32767 records");
        }
        Record record;
        record.leftIndent = leftIndent_;
        record.rightIndent = rightIndent_;
        record.flags = nextFlags_;
        // Used up by this record: when a long paragraph runs over several records, its first one
        // alone gets the flags.
        nextFlags_.reset();
        doc_.records.push_back(std::move(record));
        recordOpen_ = true;
    }

    // Does nothing when no paragraph is open, so several blank lines in a row act as one. The end
    // code is added before placing, so it counts toward the record's length.
    void endParagraph() {
        if (!paragraph_) return;
        Paragraph p = std::move(*paragraph_);
        paragraph_.reset();
        detail::finish(p);
        place(p);
    }

    // Into the current record when paragraphs go together and it has room, else into new
    // records, as many as the paragraph needs.
    void place(const Paragraph &p) {
        const std::vector<std::uint8_t> &bytes = p.text.bytes();
        // recordOpen_ is tested first: it is set only after a record has been pushed, so back()
        // has one to return.
        const bool fits = recordOpen_ && together_ &&
                          doc_.records.back().text.size() + bytes.size() <= file::kMaxTextLength;
        if (!fits) newRecord(p.firstLine);
        std::size_t from = 0;
        std::size_t cut = 0;  // index into p.cuts
        // Runs only after a new record was opened, since a paragraph that fits leaves the loop at
        // once. Each round fills a record up to the last cut within the limit. If a record held 10
        // bytes, a paragraph of 25 with cuts at 0, 4, 9, 12 and 18 would go out as 9, 9 and 7
        // bytes. The cut index never moves back, because the limit only grows.
        while (bytes.size() - from > file::kMaxTextLength - doc_.records.back().text.size()) {
            const std::size_t limit = from + file::kMaxTextLength - doc_.records.back().text.size();
            std::size_t to = from;
            while (cut < p.cuts.size() && p.cuts[cut] <= limit) to = p.cuts[cut++];
            // No cut lies between from and the limit, so going on would loop without progress.
            if (to == from) throw std::logic_error("a markup unit longer than a record");
            doc_.records.back().text.raw(std::span(bytes).subspan(from, to - from));
            newRecord(p.firstLine);
            from = to;
        }
        doc_.records.back().text.raw(std::span(bytes).subspan(from));
        // With paragraphs apart, the next one must not join this record.
        if (!together_) recordOpen_ = false;
    }

    Document doc_;
    std::optional<Paragraph> paragraph_;
    bool together_ = false;
    // Whether the last record may take another paragraph; it matters only while together_ is set.
    bool recordOpen_ = false;
    std::int8_t leftIndent_ = 0;
    std::int8_t rightIndent_ = 0;
    std::optional<std::uint8_t> nextFlags_;  // of the next record only
    std::optional<long> start_;
    // Kept for the error raised once all records are known.
    int startLine_ = 0;
    int foreignLine_ = 0;
};

}  // namespace

Document parseMarkup(std::string_view source) {
    return DocumentParser().parse(source);
}

}  // namespace qaw::writer
