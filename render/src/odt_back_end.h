// The ODT back end is a library of its own (libqawodt.so), loaded by the first ODT
// conversion: text, HTML and event conversions load none of its code (the XML, the styles,
// the zip package and its deflate) nor the shared C++ runtime it links, qaw having its own
// copy. It links no other library; the Python wheel ships it beside the extension, and the
// viewer's ODT part links its sources with this table. Its one exported name is a table of
// this form. The back end may run on another copy of the C++ runtime than the program, so
// no exception crosses the table: failures come back as values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qaw/host/events.h"
#include "qaw/host/result.h"
#include "qaw/render/code_page.h"
#include "qaw/render/convert.h"
#include "qaw/render/output.h"

namespace qaw::render {

struct OdtSession;  // one document being written, the back end's own

// Takes bytes of the package; false when they could not be written.
using OdtWrite = bool (*)(void *context, const char *bytes, std::size_t size) noexcept;

struct OdtBackEnd {
    std::uint32_t interface;  // kOdtBackEndInterface of the build that made it
    const char *version;      // the project version it was built from
    // Null when out of memory. title is UTF-8, ended by a NUL.
    OdtSession *(*open)(const CodePage &codePage, const char *title, const Faces &faces) noexcept;
    // Where the replay goes. Its calls throw nothing: a failure is kept for finish().
    host::EventSink &(*sink)(OdtSession &session) noexcept;
    // Writes the package through write. On failure, why (owned by the session) says why.
    bool (*finish)(OdtSession &session, OdtWrite write, void *context, const char **why) noexcept;
    std::size_t (*replacedBytes)(const OdtSession &session) noexcept;
    void (*close)(OdtSession *session) noexcept;
};

// Raised whenever this table or the types it passes change form.
inline constexpr std::uint32_t kOdtBackEndInterface = 2;
inline constexpr const char *kOdtBackEndSymbol = "qaw_odt_back_end";

// The back end, loaded once for the process, or why it cannot be loaded.
using BackEnd = host::Result<const OdtBackEnd *, std::string>;
const BackEnd &odtBackEnd();

// One document written by the back end, on the program's side of the table.
class OdtDocument {
  public:
    // Throws std::bad_alloc when the back end has no memory for the document.
    OdtDocument(const OdtBackEnd &backEnd, const CodePage &codePage, const DocumentInfo &info);
    OdtDocument(const OdtDocument &) = delete;
    OdtDocument &operator=(const OdtDocument &) = delete;
    ~OdtDocument();

    host::EventSink &sink() { return backEnd_.sink(*session_); }
    // Writes the package to output. A failure is the output's, the first one kept: its own
    // or the back end's.
    void finish(Output &output);
    std::size_t replacedBytes() const { return backEnd_.replacedBytes(*session_); }

  private:
    const OdtBackEnd &backEnd_;
    OdtSession *session_;  // the back end's; closed by the destructor
};

}  // namespace qaw::render
