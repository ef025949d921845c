#include "qaw/render/html_writer.h"

#include <librevenge-generators/librevenge-generators.h>
#include <librevenge/librevenge.h>

#include "qaw/host/paragraph.h"
#include "qaw/render/revenge_driver.h"

namespace qaw::render {

struct HtmlWriter::Parts {
    explicit Parts(const CodePage &codePage)
        : generator(page), driver(generator, codePage), builder(driver) {}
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
    output_.write(std::string_view(parts_->page.cstr(), parts_->page.size()));
    output_.flush();
}

}  // namespace qaw::render
