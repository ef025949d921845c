// The paragraphs of one document, read a batch at a time from any place: each paragraph
// with the place where it begins, so that a reading can stop anywhere and go on later, in
// another process if need be.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qaw/host/document.h"
#include "qaw/host/module.h"
#include "qaw/host/paragraph.h"
#include "source.h"

namespace qaw::python {

// Where a paragraph begins: the module's place, and the hard page breaks that came after
// the last text before it (they belong to the paragraph they end but are counted before
// the next one; a reading that begins here needs that count too).
struct ParagraphPlace {
    host::Place place;
    std::uint32_t pendingBreaks = 0;
};

struct ReadParagraph {
    host::Paragraph paragraph;
    ParagraphPlace start;
    // Hard page breaks between the previous paragraph's last text (a character or a tab)
    // and this paragraph's first; a paragraph with no text counts all of its own.
    std::uint32_t breaksBefore = 0;
};

class ParagraphReader {
  public:
    // Opens the document over a descriptor of its own and goes to start when given.
    // Throws DocumentError when the module refuses the file.
    ParagraphReader(const host::Module &module, std::shared_ptr<const Source> source,
                    const std::optional<ParagraphPlace> &start);
    ParagraphReader(const ParagraphReader &) = delete;
    ParagraphReader &operator=(const ParagraphReader &) = delete;
    ~ParagraphReader();

    // Up to count more paragraphs; fewer only at the end, and none after it. Throws
    // DocumentError (Damaged) when a read fails, and on the call after the last paragraph of
    // a reading from the start when the verdict on it is damaged (the module's reads left
    // text out); std::invalid_argument when the module refuses the place to start from.
    std::vector<ReadParagraph> next(std::size_t count);
    bool ended() const { return ended_; }

  private:
    struct Reading;  // the host file, the document and the paragraph builder
    std::unique_ptr<Reading> reading_;
    std::shared_ptr<const Source> source_;
    std::optional<ParagraphPlace> start_;  // to be sought by the first read
    std::uint32_t pendingBreaks_ = 0;
    bool ended_ = false;
    bool fromStart_ = false;
    std::optional<std::string> damage_;  // the verdict on a whole reading, raised after it
};

// The hard page breaks at the start of a paragraph's pieces, and after its last text; and
// whether it holds any text (a character or a tab).
struct BreakCount {
    std::uint32_t leading = 0;
    std::uint32_t trailing = 0;
    bool text = false;
};
BreakCount countBreaks(const host::Paragraph &paragraph);

}  // namespace qaw::python
