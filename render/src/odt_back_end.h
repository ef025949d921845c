// The ODT back end is a library of its own (libqawodt.so), loaded by the first ODT
// conversion, so that text, HTML and event conversions load none of the libraries that
// only ODT needs. Its one exported name is a table of this form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qaw/host/events.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"

namespace qaw::render {

// A writer that takes the whole replay, then writes its output at finish().
class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;
    virtual host::EventSink &sink() = 0;
    virtual void finish() = 0;
    // How many bytes stood for no character and were written as U+FFFD.
    virtual std::size_t replacedBytes() const = 0;
};

struct OdtBackEnd {
    std::uint32_t interface;  // kOdtBackEndInterface of the build that made it
    const char *version;      // the project version it was built from
    std::unique_ptr<DocumentWriter> (*makeWriter)(const CodePage &codePage, Output &output,
                                                  const DocumentInfo &info);
};

// Raised whenever this table or the types it passes change form.
inline constexpr std::uint32_t kOdtBackEndInterface = 1;
inline constexpr const char *kOdtBackEndSymbol = "qaw_odt_back_end";

// The back end, loaded once for the process. Null with why set when it cannot be loaded.
const OdtBackEnd *odtBackEnd(std::string &why);

}  // namespace qaw::render
