/*
 * Cuts a document into pages by answering Stop at the paragraph end that fills a page, and keeps
 * the place where each page starts. Reading in order adds those places, and replaying goes back to
 * one of them. Both go through readPage, which always seeks to a kept place, so replays between
 * two calls of next do not shift the order.
 */
#include "support/pager.h"

namespace qaw::host::test {

namespace {

// Passes every event on and ends the page after its last paragraph.
class PageSink : public EventSink {
  public:
    PageSink(EventSink &inner, std::uint32_t paragraphs) : inner_(inner), left_(paragraphs) {}

    void characters(std::span<const std::uint8_t> bytes) override { inner_.characters(bytes); }
    void tab() override { inner_.tab(); }
    void pageBreak() override { inner_.pageBreak(); }
    ParagraphAnswer paragraphEnd() override {
        (void)inner_.paragraphEnd();
        // The count must start at 1 or more, since an unsigned 0 would wrap around. With 2, the
        // first paragraph end continues and the second stops.
        return --left_ == 0 ? ParagraphAnswer::Stop : ParagraphAnswer::Continue;
    }
    void endOfDocument() override { inner_.endOfDocument(); }
    void sectionStart() override { inner_.sectionStart(); }
    void font(std::uint32_t number) override { inner_.font(number); }
    void spacing(std::uint32_t twips) override { inner_.spacing(twips); }
    void attribute(Attribute which, bool on) override { inner_.attribute(which, on); }
    void alignment(Alignment which) override { inner_.alignment(which); }
    void indents(const Indents &value) override { inner_.indents(value); }

  private:
    EventSink &inner_;
    std::uint32_t left_;
};

}  // namespace

Pager::Pager(Document &document, std::uint32_t paragraphsPerPage)
    : document_(document), paragraphsPerPage_(paragraphsPerPage == 0 ? 1 : paragraphsPerPage) {
    starts_.push_back(document.place());
}

ReadResult Pager::readPage(const Place &start, EventSink &sink) {
    PageSink page(sink, paragraphsPerPage_);
    // The page's sink lives for this call only; the document must not keep it, even when
    // the sink throws.
    struct Detach {
        // Declared after page, so it is destroyed first: the document lets go of the sink while
        // that still exists.
        Document &document;
        ~Detach() { document.setSink({}); }
    } detach{document_};
    document_.setSink(page);
    return document_.readFrom(start);
}

ReadResult Pager::next(EventSink &sink) {
    if (finished_) return ReadResult::Ended;
    // Until the end is reached, starts_ holds one place more than pagesRead_, so this index is
    // valid.
    const ReadResult result = readPage(starts_[pagesRead_], sink);
    // A failure changes no state here, so another call tries the same page again.
    if (result == ReadResult::Failed) return result;
    ++pagesRead_;
    if (result == ReadResult::Ended) {
        finished_ = true;
    } else {
        starts_.push_back(document_.place());
    }
    return result;
}

ReadResult Pager::replay(std::size_t page, EventSink &sink) {
    // The start of the next unread page is already kept, but replay refuses it; only next may move
    // the count on.
    if (page >= pagesRead_) return ReadResult::Failed;
    return readPage(starts_[page], sink);
}

}  // namespace qaw::host::test
