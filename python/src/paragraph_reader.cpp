#include "paragraph_reader.h"

#include <stdexcept>
#include <utility>

#include "qaw/host_records.h"
#include "qaw/salvage/recorded_read.h"
#include "qaw/salvage/verdict.h"

namespace qaw::python {

BreakCount countBreaks(const host::Paragraph &paragraph) {
    BreakCount count;
    for (const host::Piece &piece : paragraph.pieces) {
        if (piece.kind == host::PieceKind::PageBreak) {
            (count.text ? count.trailing : count.leading) += 1;
        } else {
            count.text = true;
            count.trailing = 0;
        }
    }
    return count;
}

struct ParagraphReader::Reading {
    std::unique_ptr<host::FdFile> file;
    // What the reads took, for the verdict on a reading from the start to the end.
    salvage::Coverage coverage;
    salvage::CoverageRecorder recorder{coverage};
    host::ParagraphCollector collector;
    host::ParagraphBuilder builder{collector};
    std::optional<host::Document> document;
};

ParagraphReader::ParagraphReader(const host::Module &module, std::shared_ptr<const Source> source,
                                 const std::optional<ParagraphPlace> &start)
    : reading_(std::make_unique<Reading>()), source_(std::move(source)), start_(start) {
    reading_->file = source_->reopen();
    // One paragraph a read: the place after each stop is where the next paragraph begins.
    reading_->builder.answer = host::ParagraphAnswer::Stop;
    reading_->file->observe(reading_->recorder);
    auto document = host::Document::open(module, reading_->file->hostFile(), reading_->builder);
    if (!document) {
        throw DocumentError{Failure::NotADocument, document.error().message, source_->name()};
    }
    reading_->document.emplace(std::move(*document));
    if (start_) pendingBreaks_ = start_->pendingBreaks;
    fromStart_ = !start_;
}

ParagraphReader::~ParagraphReader() = default;

std::vector<ReadParagraph> ParagraphReader::next(std::size_t count) {
    std::vector<ReadParagraph> out;
    if (ended_ && damage_) {
        throw DocumentError{Failure::Damaged, *std::exchange(damage_, std::nullopt),
                            source_->name()};
    }
    host::Document &document = *reading_->document;
    std::vector<host::Paragraph> &got = reading_->collector.paragraphs;
    while (!ended_ && out.size() < count) {
        ParagraphPlace before{start_ ? start_->place : document.place(), pendingBreaks_};
        // The record's resume field is what a resumed read leaves in it: the position. So
        // a place is the same whether it was taken on a straight read or a resumed one.
        qawSetResumePosition(before.place.save.data(), before.place.position);
        got.clear();
        const bool resuming = start_.has_value();
        const host::ReadResult result =
            start_ ? document.readFrom(std::exchange(start_, std::nullopt)->place)
                   : document.read();
        if (result == host::ReadResult::Failed && resuming) {
            ended_ = true;
            throw std::invalid_argument("the module refuses the place: it is not one of " +
                                        source_->name() + "'s paragraphs");
        }
        if (result == host::ReadResult::Failed) {
            ended_ = true;
            throw DocumentError{Failure::Damaged,
                                "the module opens it but a read fails: damaged or cut short",
                                source_->name()};
        }
        if (result == host::ReadResult::Ended) {
            ended_ = true;
            // A whole reading ends with the verdict on it, as a conversion does: a module's
            // read that left text out (which the file's structure shows) is damage.
            if (fromStart_) {
                const salvage::Verdict judged = salvage::judge(
                    source_->whole(), {salvage::ReadEnd::Ended, &reading_->coverage});
                if (judged.kind != host::Verdict::Document) damage_ = judged.reason;
            }
        }
        for (host::Paragraph &paragraph : got) {
            const BreakCount breaks = countBreaks(paragraph);
            ReadParagraph read{std::move(paragraph), before, pendingBreaks_ + breaks.leading};
            pendingBreaks_ = breaks.text ? breaks.trailing : 0;
            out.push_back(std::move(read));
        }
    }
    return out;
}

}  // namespace qaw::python
