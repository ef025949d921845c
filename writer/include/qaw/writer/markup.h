// The markup behind `qaw build`: a small line-oriented text format for whole documents.
// writer/MARKUP.md is its reference.
#pragma once

#include <qaw/writer/document.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace qaw::writer {

class MarkupError : public std::runtime_error {
  public:
    MarkupError(int line, const std::string &message);
    // The 1-based line of the source where the fault lies.
    int line() const { return line_; }
    // The reason alone; what() is "line N: " followed by it.
    const std::string &message() const { return message_; }

  private:
    int line_;
    std::string message_;
};

// Source text in UTF-8; characters are converted to code page 437. Throws MarkupError.
Document parseMarkup(std::string_view source);

}  // namespace qaw::writer
