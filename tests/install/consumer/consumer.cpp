// Prints a document's text through the installed host kit: the module named on the command
// line (or the package's), paragraph ends as newlines.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "qaw/host/document.h"
#include "qaw/host/fd_file.h"
#include "qaw/host/module.h"

namespace {

// Gathers the text in memory as the document's own bytes, with no conversion from its code page.
class TextSink : public qaw::host::EventSink {
  public:
    void characters(std::span<const std::uint8_t> bytes) override {
        text.append(bytes.begin(), bytes.end());
    }
    qaw::host::ParagraphAnswer paragraphEnd() override {
        text += '\n';
        return qaw::host::ParagraphAnswer::Continue;
    }
    std::string text;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: consumer DOCUMENT [MODULE]\n");
        return 2;
    }
    std::optional<std::filesystem::path> modulePath;
#ifdef CONSUMER_MODULE
    modulePath = CONSUMER_MODULE;
#endif
    // Assigned after the compiled-in path, so an argument wins over it; with neither, load
    // receives an empty optional.
    if (argc > 2) modulePath = argv[2];
    auto module = qaw::host::Module::load(modulePath);
    if (!module) {
        std::fprintf(stderr, "consumer: %s\n", module.error().message.c_str());
        return 1;
    }
    auto file = qaw::host::FdFile::open(argv[1]);
    if (!file) {
        std::fprintf(stderr, "consumer: %s\n", file.error().message.c_str());
        return 1;
    }
    TextSink sink;
    // The document is opened on the file and the sink, which are declared before it and therefore
    // outlive it.
    auto document = qaw::host::Document::open(*module, (*file)->hostFile(), sink);
    if (!document) {
        std::fprintf(stderr, "consumer: %s\n", document.error().message.c_str());
        return 1;
    }
    // Nothing has been printed yet, so a read that stops or fails gives status 3 and no partial
    // text. Status 1 is for a module, file or document that does not open, 2 for wrong usage.
    if (document->read() != qaw::host::ReadResult::Ended) return 3;
    // The length comes from the string, so a zero byte in the text does not cut the output short.
    std::fwrite(sink.text.data(), 1, sink.text.size(), stdout);
    return 0;
}
