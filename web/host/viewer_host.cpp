// The viewer's host: one document held in memory, the module's routine calls written as
// words into a batch that the page reads after each call, and a kept place at the start of
// every paragraph, so that any page can be read again from its first paragraph.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qaw/file_layout.h"
#include "qaw/filter.h"
#include "qaw/host/memory_file.h"
#include "qaw/host_file.h"
#include "qaw/host_records.h"
#include "qaw/salvage/verdict.h"
#include "viewer_events.h"
#include "viewer_layout.h"
#include "viewer_status.h"

namespace {

struct Place {
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save{};
    std::uint32_t position = 0;
};

// What the module's reads took since the document was opened.
struct ReadRecord : qaw::ReadObserver {
    std::uint64_t bytes = 0;          // handed to the module
    qaw::salvage::Coverage coverage;  // which of them, for the verdict
    void delivered(std::uint32_t offset, std::uint32_t count) override {
        coverage.add(offset, count);
        bytes += count;
    }
};

// The module's two blocks of the open document, released in the right order.
class Blocks {
  public:
    Blocks() = default;
    Blocks(const Blocks &) = delete;
    Blocks &operator=(const Blocks &) = delete;
    ~Blocks() { release(); }

    void release() {
        if (stream != nullptr) {
            HostFile *back = nullptr;
            VwLocalDown(stream, &back);
            stream = nullptr;
        }
        if (proc != nullptr) VwFreeProc(proc);
        proc = nullptr;
    }

    ProcBlock *proc = nullptr;
    StreamBlock *stream = nullptr;
};

// The calls of one read, as words. No document holds a paragraph of 16 million characters:
// past that the words are dropped and the read counts as failed, so that a file made to
// repeat its text cannot take all of the page's memory.
class Batch {
  public:
    static constexpr std::size_t kLimit = std::size_t{1} << 24;

    void clear() {
        words_.clear();
        overflowed_ = false;
    }
    void add(std::uint32_t word) {
        if (words_.size() >= kLimit) {
            overflowed_ = true;
            return;
        }
        words_.push_back(word);
    }
    void add(qaw::web::EventKind kind, std::uint32_t operand) {
        add(qaw::web::event(kind, operand));
    }
    bool overflowed() const { return overflowed_; }
    const std::uint32_t *data() const { return words_.data(); }
    std::size_t size() const { return words_.size(); }

  private:
    std::vector<std::uint32_t> words_;
    bool overflowed_ = false;
};

struct Viewer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
    std::optional<qaw::host::MemoryFile> file;  // made anew for each document
    ReadRecord read;
    Blocks blocks;
    qaw::web::PageColumns columns;
    Batch batch;
    std::vector<Place> places;         // start of paragraph n; the last is where reading stands
    std::uint32_t paragraphsLeft = 0;  // paragraph ends before the read answers "stop"
    bool stopped = false;
    bool ended = false;
    std::string verdict;  // the last one judged, as qaw_view_judge gives it
};

Viewer viewer;

extern "C" {

// The routines. Under WebAssembly a call through a pointer of another form traps, so every
// routine the module calls is installed, and the shared no-op is never called in their place.

void onCharacter(std::uint16_t character, std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    viewer.batch.add(qaw::web::kCharacter, character & 0xFFu);
}

void onSpecial(std::uint32_t what, std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    if (what == QAW_SPECIAL_TAB) viewer.batch.add(qaw::web::kTab, 0);
    if (what == QAW_SPECIAL_PAGE_BREAK) {
        viewer.batch.add(qaw::web::kPageBreak, 0);
    }
}

std::int32_t onBreak(std::uint32_t what, std::uint32_t /*b*/, std::uint32_t /*user1*/,
                     std::uint32_t /*user2*/) {
    if (what == QAW_BREAK_END) {
        viewer.ended = true;
        viewer.batch.add(qaw::web::kEnd, 0);
        return 0;
    }
    if (what != QAW_BREAK_PARAGRAPH) return 0;
    viewer.batch.add(qaw::web::kParagraphEnd, 0);
    if (viewer.paragraphsLeft > 1) {
        --viewer.paragraphsLeft;
        return 0;
    }
    viewer.stopped = true;
    return QAW_BREAK_ANSWER_STOP;
}

void onSection(std::uint32_t /*a*/, std::uint32_t /*b*/, std::uint32_t /*c*/,
               std::uint32_t /*user1*/, std::uint32_t /*user2*/) {}

void onFont(std::uint32_t number, std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    viewer.batch.add(qaw::web::kFont, number & 0xFFu);
}

void onSpacing(std::uint32_t what, std::uint32_t twips, std::uint32_t /*c*/, std::uint32_t /*d*/,
               std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    if (what == QAW_SPACING_LINE) {
        viewer.batch.add(qaw::web::kSpacing, twips & qaw::web::kOperandMask);
    }
}

void onFormat(std::uint32_t request, std::uint32_t a, std::uint32_t b, std::uint32_t c,
              std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    Batch &batch = viewer.batch;
    switch (request) {
        case QAW_REQUEST_ATTRIBUTE:
            batch.add(qaw::web::kAttribute, (a & 0xFFu) | (b != 0 ? qaw::web::kAttributeOn : 0));
            break;
        case QAW_REQUEST_ALIGNMENT:
            batch.add(qaw::web::kAlignment, a & 0xFFu);
            break;
        case QAW_REQUEST_INDENTS:
            batch.add(qaw::web::kIndents, 0);
            batch.add(a);
            batch.add(b);
            batch.add(c);
            break;
        default:
            break;
    }
}

}  // extern "C"

template <typename Form>
VwRoutine routine(Form form) {
    return reinterpret_cast<VwRoutine>(form);
}

void installRoutines() {
    ProcBlock *proc = viewer.blocks.proc;
    VwSetSoRtn(QAW_ROUTINE_CHARACTER, routine(&onCharacter), proc);
    VwSetSoRtn(QAW_ROUTINE_SPECIAL, routine(&onSpecial), proc);
    VwSetSoRtn(QAW_ROUTINE_BREAK, routine(&onBreak), proc);
    VwSetSoRtn(QAW_ROUTINE_SECTION, routine(&onSection), proc);
    VwSetSoRtn(QAW_ROUTINE_FONT, routine(&onFont), proc);
    VwSetSoRtn(QAW_ROUTINE_SPACING, routine(&onSpacing), proc);
    VwSetSoRtn(QAW_ROUTINE_FORMAT, routine(&onFormat), proc);
}

Place takePlace() {
    Place place;
    VwStreamTell(viewer.blocks.stream, &place.position);
    VwGetData(place.save.data(), viewer.blocks.proc);
    return place;
}

void closeDocument() {
    viewer.blocks.release();
    viewer.places.clear();
    viewer.batch.clear();
}

using qaw::web::kEnded;
using qaw::web::kFailed;
using qaw::web::kStopped;
using qaw::web::ReadStatus;

// Goes back to place and reads until the given number of paragraph ends or the end of the
// document. Every read goes through VwStreamSeek first: a stop inside a record may not be
// read on directly.
ReadStatus readFrom(const Place &place, std::uint32_t paragraphs) {
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save = place.save;
    qawSetResumePosition(save.data(), place.position);
    VwSetData(save.data(), viewer.blocks.proc);
    if (VwStreamSeek(viewer.blocks.stream, viewer.blocks.proc) != QAW_STATUS_OK) return kFailed;
    viewer.paragraphsLeft = paragraphs;
    viewer.stopped = false;
    viewer.ended = false;
    if (VwStreamRead(viewer.blocks.stream, viewer.blocks.proc) != QAW_STATUS_OK) return kFailed;
    if (viewer.batch.overflowed()) return kFailed;
    if (viewer.ended) return kEnded;
    // A return that saw neither a stop nor the end leaves the document unfinished.
    return viewer.stopped ? kStopped : kFailed;
}

}  // namespace

extern "C" {

// Room for a document of size bytes, which the page copies in before qaw_view_open.
EMSCRIPTEN_KEEPALIVE std::uint8_t *qaw_view_reserve(std::uint32_t size) {
    closeDocument();
    viewer.bytes.reset();
    viewer.size = 0;
    // Not a vector: a file too large for the page's memory is refused, not a reason to abort.
    viewer.bytes.reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
    if (viewer.bytes != nullptr) viewer.size = size;
    return viewer.bytes.get();
}

// An OpenStatus.
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_open() {
    closeDocument();
    viewer.read = {};
    viewer.file.emplace(std::span<const std::uint8_t>(viewer.bytes.get(), viewer.size));
    viewer.file->observe(viewer.read);
    viewer.blocks.proc = VwAllocProc();
    if (viewer.blocks.proc == nullptr) return qaw::web::kNoMemory;
    VwLocalUp(&viewer.file->hostFile(), &viewer.blocks.stream, viewer.blocks.proc);
    if (viewer.blocks.stream == nullptr) return qaw::web::kNoMemory;
    installRoutines();
    if (VwStreamOpen(viewer.blocks.stream, 0, 0, nullptr, viewer.blocks.proc) != QAW_STATUS_OK) {
        viewer.batch.clear();
        return qawBeginsAsDocument(viewer.bytes.get(), viewer.size) != 0 ? qaw::web::kRefused
                                                                         : qaw::web::kNotDocument;
    }
    VwStreamSection(viewer.blocks.stream, viewer.blocks.proc);
    viewer.batch.clear();
    viewer.columns = qaw::web::pageColumns({viewer.bytes.get(), viewer.size});
    viewer.places.push_back(takePlace());
    return qaw::web::kOpened;
}

// Reads on from the last kept place, one paragraph a read, keeping the place after each,
// for at most `paragraphs` paragraphs: a ReadStatus. The batch holds the calls of every read.
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_index(std::uint32_t paragraphs) {
    viewer.batch.clear();
    if (viewer.blocks.proc == nullptr || viewer.places.empty()) return kFailed;
    for (std::uint32_t n = 0; n < paragraphs; ++n) {
        const ReadStatus status = readFrom(viewer.places.back(), 1);
        if (status != kStopped) return status;
        viewer.places.push_back(takePlace());
        // Room for the next paragraph, however long, within the batch's limit.
        if (viewer.batch.size() >= Batch::kLimit / 2) break;
    }
    return kStopped;
}

// Reads `paragraphs` paragraphs from the start of paragraph `first` in one read, stopping
// at the last one's end: a ReadStatus.
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_read(std::uint32_t first, std::uint32_t paragraphs) {
    viewer.batch.clear();
    if (viewer.blocks.proc == nullptr || first >= viewer.places.size() || paragraphs == 0)
        return kFailed;
    return readFrom(viewer.places[first], paragraphs);
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t *qaw_view_batch() {
    return viewer.batch.data();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t qaw_view_batch_size() {
    return static_cast<std::uint32_t>(viewer.batch.size());
}

// The page's columns, by a ColumnSelector.
EMSCRIPTEN_KEEPALIVE std::int32_t qaw_view_columns(std::int32_t which) {
    switch (which) {
        case qaw::web::kPageWidth:
            return viewer.columns.width;
        case qaw::web::kLeftMargin:
            return viewer.columns.left;
        case qaw::web::kRightMargin:
            return viewer.columns.right;
        default:
            return 0;
    }
}

// Bytes the module has read from the document since it was opened (a double: they may pass
// 2^32).
EMSCRIPTEN_KEEPALIVE double qaw_view_bytes_read() {
    return static_cast<double>(viewer.read.bytes);
}

// The one verdict on the document, as `qaw check` gives it, from its bytes and what the
// reads so far took, with how they ended (a JudgedRead). Lines: the kind's word, the reason,
// the record and the offset it names (empty when none), the bytes of text, then a warning a
// line. Its length is qaw_view_judged_size().
EMSCRIPTEN_KEEPALIVE const char *qaw_view_judge(std::int32_t end) {
    namespace salvage = qaw::salvage;
    salvage::ReadEnd read = salvage::ReadEnd::Failed;
    if (end == qaw::web::kJudgedRefused) read = salvage::ReadEnd::Refused;
    if (end == qaw::web::kJudgedEnded) read = salvage::ReadEnd::Ended;
    const salvage::Verdict verdict =
        salvage::judge({viewer.bytes.get(), viewer.size}, {read, &viewer.read.coverage});
    const auto line = [](std::string text) {
        for (char &c : text) {
            if (c == '\n') c = ' ';
        }
        return text + '\n';
    };
    std::string &out = viewer.verdict;
    out = line(std::string(qaw::host::verdictWord(verdict.kind)));
    out += line(verdict.reason);
    out += line(verdict.record ? std::to_string(*verdict.record) : std::string());
    out += line(verdict.offset ? std::to_string(*verdict.offset) : std::string());
    out += line(std::to_string(verdict.textBytes));
    for (const std::string &warning : verdict.warnings) out += line(warning);
    return out.c_str();
}

EMSCRIPTEN_KEEPALIVE std::uint32_t qaw_view_judged_size() {
    return static_cast<std::uint32_t>(viewer.verdict.size());
}

}  // extern "C"
