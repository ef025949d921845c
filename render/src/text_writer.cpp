/*
 * Writes the replay as plain text: converted characters and a newline per paragraph gather in
 * pending_, which goes to the output in large pieces until finish() sends the rest.
 */
#include "qaw/render/text_writer.h"

namespace qaw::render {
namespace {
// Enough to make each write to the output worth its call.
constexpr std::size_t kSpillSize = 16 * 1024;
}  // namespace

void TextWriter::characters(std::span<const std::uint8_t> bytes) {
    replaced_ += codePage_.append(bytes, pending_);
    spill();
}

host::ParagraphAnswer TextWriter::paragraphEnd() {
    put('\n');
    return host::ParagraphAnswer::Continue;
}

void TextWriter::put(char c) {
    pending_.push_back(c);
    spill();
}

void TextWriter::spill() {
    // 16383 bytes still wait; 16384 go out.
    if (pending_.size() < kSpillSize) return;
    output_.write(pending_);
    pending_.clear();
}

void TextWriter::finish() {
    if (!pending_.empty()) output_.write(pending_);
    pending_.clear();
    output_.flush();
}

}  // namespace qaw::render
