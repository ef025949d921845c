#include "examine.h"

#include "qaw/host/document.h"
#include "qaw/host/events.h"
#include "qaw/salvage/covering_file.h"

namespace qaw::tool {
namespace {

class CharacterCounter : public host::EventSink {
  public:
    explicit CharacterCounter(Reach reach) : reach_(reach) {}
    void characters(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
    host::ParagraphAnswer paragraphEnd() override {
        return reach_ == Reach::FirstText && count > 0 ? host::ParagraphAnswer::Stop
                                                       : host::ParagraphAnswer::Continue;
    }
    std::uint64_t count = 0;

  private:
    Reach reach_;
};

}  // namespace

std::optional<salvage::ReadEnd> readEndOf(render::ConvertStatus status) {
    switch (status) {
        case render::ConvertStatus::Converted:
            return salvage::ReadEnd::Ended;
        case render::ConvertStatus::NotADocument:
            return salvage::ReadEnd::Refused;
        case render::ConvertStatus::Damaged:
            return salvage::ReadEnd::Failed;
        case render::ConvertStatus::Failed:
            break;
    }
    return std::nullopt;
}

Examination examine(const host::Module &module, HostFile &file, std::span<const std::uint8_t> bytes,
                    Reach reach) {
    Examination found;
    salvage::Coverage &coverage = found.coverage;
    salvage::CoveringFile covering(file, coverage);
    CharacterCounter counter(reach);
    salvage::ReadEnd end = salvage::ReadEnd::Ended;
    auto document = host::Document::open(module, covering.hostFile(), counter);
    if (!document) {
        if (document.error().code != host::ErrorCode::NotADocument) {
            found.verdict = Verdict::Unreadable;
            found.reason = document.error().message;
            return found;
        }
        end = salvage::ReadEnd::Refused;
    } else {
        found.formatName = document->openInfo().name;
        for (;;) {
            const host::ReadResult result = document->read();
            if (result == host::ReadResult::Ended ||
                (result == host::ReadResult::Stopped && reach == Reach::FirstText)) {
                break;
            }
            if (result == host::ReadResult::Failed) {
                end = salvage::ReadEnd::Failed;
                break;
            }
        }
    }
    found.characters = counter.count;
    found.end = end;
    found.readToTheEnd = end == salvage::ReadEnd::Ended && reach == Reach::Whole;
    // A read stopped early took less than the structure says on purpose: no comparison.
    const bool whole = reach == Reach::Whole || end != salvage::ReadEnd::Ended;
    salvage::Verdict verdict = salvage::judge(bytes, {end, whole ? &coverage : nullptr});
    found.verdict = verdict.kind;
    found.reason = std::move(verdict.reason);
    found.warnings = std::move(verdict.warnings);
    return found;
}

salvage::Yield yieldOf(const Examination &found) {
    return {{found.end, &found.coverage}, found.characters};
}

}  // namespace qaw::tool
