// Pages of a fixed number of paragraphs: the place at the start of each page is kept, so
// any page read once can be replayed again, in any order. The tests' way to drive a document
// through its kept places as a paging host would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qaw/host/document.h"
#include "qaw/host/events.h"

namespace qaw::host::test {

class Pager {
  public:
    // Pages begin where the document stands now (just opened, as a rule); a page holds at
    // least one paragraph.
    Pager(Document &document, std::uint32_t paragraphsPerPage);

    // Reads the page after the last one read in order into sink (which is told of every
    // event; its paragraph-end answers are overruled by the page length). Stopped while
    // pages remain, Ended at the last one. After Ended, reads nothing and returns Ended.
    ReadResult next(EventSink &sink);
    // Replays page (0-based, below pageCount()) into sink.
    ReadResult replay(std::size_t page, EventSink &sink);

    // Pages read in order so far.
    std::size_t pageCount() const { return pagesRead_; }
    bool finished() const { return finished_; }
    const Place &pageStart(std::size_t page) const { return starts_.at(page); }
    std::uint32_t paragraphsPerPage() const { return paragraphsPerPage_; }

  private:
    ReadResult readPage(const Place &start, EventSink &sink);

    Document &document_;
    std::uint32_t paragraphsPerPage_;
    std::vector<Place> starts_;  // start of every page read, and of the next one
    std::size_t pagesRead_ = 0;
    bool finished_ = false;
};

}  // namespace qaw::host::test
