/*
 * Opens a document held in memory and replays its text into a sink that only counts bytes, then
 * reports the count with the format name and last read result, or the refusal.
 */
#include "qaw/host/whole_read.h"

#include "qaw/host/events.h"
#include "qaw/host/memory_file.h"

namespace qaw::host {
namespace {

class CharacterCounter : public EventSink {
  public:
    explicit CharacterCounter(Reach reach) : reach_(reach) {}
    void characters(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
    // Empty paragraphs do not stop a FirstText read: with paragraphs of 0, 0 and 5 bytes it stops
    // at the third.
    ParagraphAnswer paragraphEnd() override {
        return reach_ == Reach::FirstText && count > 0 ? ParagraphAnswer::Stop
                                                       : ParagraphAnswer::Continue;
    }
    std::uint64_t count = 0;

  private:
    Reach reach_;
};

}  // namespace

WholeRead readWhole(const Module &module, std::span<const std::uint8_t> bytes,
                    ReadObserver *observer, Reach reach) {
    WholeRead out;
    // Declared before the document, so destroyed after it; the observer is attached before opening
    // to see those reads too.
    MemoryFile file(bytes);
    if (observer != nullptr) file.observe(*observer);
    CharacterCounter counter(reach);
    auto document = Document::open(module, file.hostFile(), counter);
    if (document) {
        out.formatName = document->openInfo().name;
        do {
            out.end = document->read();
        } while (out.end == ReadResult::Stopped && reach == Reach::Whole);
    } else {
        out.refusal = document.error();
    }
    // Taken on every path: 0 after a refusal, the text counted so far after a failed read.
    out.characters = counter.count;
    return out;
}

}  // namespace qaw::host
