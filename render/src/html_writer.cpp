#include "qaw/render/html_writer.h"

#include <librevenge-generators/librevenge-generators.h>
#include <librevenge/librevenge.h>

#include "qaw/host/paragraph.h"
#include "qaw/render/revenge_driver.h"

namespace qaw::render {
namespace {

// The generator puts a newline after every span and line break. Between spans it would
// show as a space ("bold ," for "bold,"), so it goes; with it gone the page can keep the
// document's own spaces and tabs, which DOS documents use to line text up.
std::string tidyPage(std::string_view page) {
    std::string out;
    out.reserve(page.size() + 64);
    constexpr std::string_view kStyle = "<style>\n";
    // The paragraph itself in font 1, so that its tab stops fall where the text's do.
    constexpr std::string_view kRule =
        "p { white-space: pre-wrap; tab-size: 8; font-family: 'Courier New', monospace; "
        "font-size: 12pt; }\n";
    for (std::size_t at = 0; at < page.size();) {
        if (page.substr(at).starts_with(kStyle)) {
            out += kStyle;
            out += kRule;
            at += kStyle.size();
            continue;
        }
        bool dropped = false;
        for (const std::string_view tag :
             {std::string_view("</span>\n"), std::string_view("<br>\n")}) {
            if (page.substr(at).starts_with(tag)) {
                out += tag.substr(0, tag.size() - 1);
                at += tag.size();
                dropped = true;
                break;
            }
        }
        if (!dropped) out += page[at++];
    }
    return out;
}

}  // namespace

struct HtmlWriter::Parts {
    explicit Parts(const CodePage &codePage)
        : generator(page), driver(generator, codePage, true), builder(driver) {}
    librevenge::RVNGString page;
    librevenge::RVNGHTMLTextGenerator generator;
    RevengeDriver driver;
    host::ParagraphBuilder builder;
};

HtmlWriter::HtmlWriter(const CodePage &codePage, Output &output)
    : parts_(std::make_unique<Parts>(codePage)), output_(output) {
    parts_->driver.begin();
}

HtmlWriter::~HtmlWriter() = default;

host::EventSink &HtmlWriter::sink() {
    return parts_->builder;
}

void HtmlWriter::finish() {
    parts_->builder.flush();
    parts_->driver.finish();
    output_.write(tidyPage(std::string_view(parts_->page.cstr(), parts_->page.size())));
    output_.flush();
}

}  // namespace qaw::render
