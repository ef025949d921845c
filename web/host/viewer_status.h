// The numbers the viewer's host answers the page with: what an open found, how a read
// ended, which of the page's columns and which download is asked for. The page reads these numbers
// from this file, as it reads the batch's from viewer_events.h.
#pragma once

#include <cstdint>

namespace qaw::web {

enum OpenStatus : std::int32_t {
    kOpened = 0,
    kNotDocument = -1,  // not a document this module reads
    kNoMemory = -2,     // no memory for the module's blocks
    kRefused = -3,      // begins as a document, but the module refuses it: damaged or cut short
};

enum ReadStatus : std::int32_t {
    kStopped = 0,  // more follows
    kEnded = 1,    // the end of the document
    kFailed = -1,  // the module failed, or the place is not kept
};

// How the reads the verdict is judged on ended.
enum JudgedRead : std::int32_t {
    kJudgedRefused = 0,  // the open was refused
    kJudgedFailed = 1,   // a read failed, or the page stopped reading a document that repeats
    kJudgedEnded = 2,    // read to the end
};

// What qaw_view_convert writes: qaw convert's text and HTML, and what qaw salvage gives of a
// damaged document (its image, and that image as text), in the page's module; qaw convert's
// ODT in the ODT part.
enum Download : std::int32_t {
    kDownloadText = 0,
    kDownloadHtml = 1,
    kDownloadSalvaged = 2,
    kDownloadSalvagedText = 3,
    kDownloadOdt = 4,
};

enum ColumnSelector : std::int32_t {
    kPageWidth = 0,
    kLeftMargin = 1,
    kRightMargin = 2,
};

}  // namespace qaw::web
