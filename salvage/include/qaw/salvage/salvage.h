// Salvage: from the bytes of a damaged document, a sound document image of what is left,
// which the module then reads like any document.
//
// The image keeps the header and every index entry that lies inside the file and whose text
// can be trusted, with the texts laid end to end after the index and a layout area after
// them. What cannot be trusted is dropped and said so in the report: an entry whose text
// would lie in the index, goes back over the texts before it, starts past the end of the
// data or is too long to count; a record count or start record the index contradicts. The
// record count is taken from the index itself when the layout area is lost (the index ends
// where the first text begins), and a plain page is supplied in place of a lost layout. A
// text that runs past the end of the data is cut there, at a point that leaves its escape
// codes whole. A tail of zero bytes after a lost layout area counts as lost data. Texts are
// taken where a reader finds them, in whatever order the windows' texts lie, once the
// entries are mended from one another (the texts of a window follow one another, so one
// wrong length or offset shows between the links around it); a sound document comes back
// with the same text, and as the same bytes when the writer's own layout is its layout.
//
// The reading is this folder's own, apart from the module's and the writer's, so that each
// checks the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qaw/host/failure.h"
#include "qaw/host/result.h"

namespace qaw::salvage {

struct Report {
    std::size_t recordsRecovered = 0;  // records in the image, whole or cut
    std::size_t recordsKnown = 0;      // records the document held, as far as can be told
    std::size_t recordsCut = 0;        // of the recovered, those whose text was cut short
    std::size_t textBytesRecovered = 0;
    std::size_t textBytesKnown = 0;  // the text lengths of the known records' entries

    bool layoutSupplied = false;       // the layout area was lost or unusable: a plain page
    bool recordCountSupplied = false;  // the record count was counted from the index
    std::optional<std::uint32_t> droppedRecordCount;  // a stored count the index contradicts
    bool startRecordDropped = false;  // a stored start record past the count: reading from 0

    std::size_t droppedInIndex = 0;      // entries whose text would lie in the index
    std::size_t droppedOverlapping = 0;  // entries whose text goes back over texts before
    std::size_t droppedPastEnd = 0;      // entries whose text starts past the end of the data
    std::size_t droppedTooLong = 0;      // entries whose text is too long to count
    std::size_t zeroTailBytes = 0;       // zero bytes at the end taken as lost data
    std::size_t recordsMended = 0;       // lengths or offsets mended from the entries around

    std::size_t recordsDropped() const {
        return droppedInIndex + droppedOverlapping + droppedPastEnd + droppedTooLong;
    }
    // Whether anything was supplied, dropped or cut: false for a sound document.
    bool damaged() const;
};

// What salvage rebuilt: a sound document, and what it holds of the damaged one.
struct Salvaged {
    std::vector<std::uint8_t> image;
    Report report;
};

// The image, or why nothing could be salvaged: not a document (no signature), or damaged
// beyond it (the header cut short, no record's text left).
using Result = host::Result<Salvaged, host::Failure>;

// Never throws for any input but std::bad_alloc.
Result salvage(std::span<const std::uint8_t> bytes);

// What was supplied and what was dropped, one phrase each ("a plain page layout", "100
// records whose text lies past the end of the data").
std::vector<std::string> supplied(const Report &report);
std::vector<std::string> dropped(const Report &report);

// The report in one line for a person, e.g. "recovered 301 of 401 records and 14962 of
// 20871 bytes of text; supplied: a plain page layout, the record count (from the index);
// cut: 1 record at the end of the data; dropped: 100 records whose text lies
// past the end of the data".
std::string describe(const Report &report);

}  // namespace qaw::salvage
