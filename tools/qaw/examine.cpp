#include "examine.h"

#include "files.h"
#include "qaw/host/document.h"
#include "qaw/host/events.h"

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

std::string refusedReason() {
    return "it begins as a Q&A Write document but the module refuses to open it (a cut or "
           "corrupt header or index)";
}

std::string readFailedReason() {
    return "the module opens it but a read fails: damaged or cut short";
}

std::string noTextDamagedReason() {
    return "it opens as a Q&A Write document but yields no text, while its index and texts "
           "are there: its layout area is lost (a zero-filled or overwritten tail)";
}

Examination examine(const host::Module &module, HostFile &file, int fd, Reach reach) {
    Examination found;
    found.signature = beginsAsDocument(fd);
    CharacterCounter counter(reach);
    auto document = host::Document::open(module, file, counter);
    if (!document) {
        if (document.error().code != host::ErrorCode::NotADocument) {
            found.verdict = Verdict::Unreadable;
            found.reason = document.error().message;
        } else if (found.signature) {
            found.verdict = Verdict::Damaged;
            found.reason = refusedReason();
        }
        return found;
    }
    found.formatName = document->openInfo().name;
    for (;;) {
        const host::ReadResult result = document->read();
        if (result == host::ReadResult::Ended ||
            (result == host::ReadResult::Stopped && reach == Reach::FirstText)) {
            break;
        }
        if (result == host::ReadResult::Failed) {
            found.verdict = Verdict::Damaged;
            found.reason = readFailedReason();
            found.characters = counter.count;
            return found;
        }
    }
    found.verdict = Verdict::Document;
    found.characters = counter.count;
    return found;
}

std::optional<std::string> noTextWarning(std::uint64_t size, std::uint64_t characters) {
    if (characters > 0 || size <= kNoTextWarningBytes) return std::nullopt;
    return "no text: the document opens but yields no character from its " + std::to_string(size) +
           " bytes (a zero-filled or cut tail?)";
}

std::optional<std::string> replacedBytesWarning(std::uint64_t count, std::string_view codePage) {
    if (count == 0) return std::nullopt;
    return std::to_string(count) + (count == 1 ? " byte stands" : " bytes stand") +
           " for no character in code page " + std::string(codePage) + " and became U+FFFD";
}

}  // namespace qaw::tool
