// One document, whole, from its host file into one output format.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qaw/filter.h"
#include "qaw/host/failure.h"
#include "qaw/host/module.h"
#include "qaw/render/code_page.h"
#include "qaw/render/faces.h"
#include "qaw/render/output.h"

namespace qaw::render {

enum class Format : std::uint8_t { Text, Html, Odt, Events };

struct FormatInfo {
    Format format;
    std::string_view name;       // "text", "html", "odt", "events"
    std::string_view alias;      // another name a command line may give it ("txt"), or empty
    std::string_view extension;  // of its outputs' names: ".txt", ".html", ".odt", ".jsonl"
};
// Every format, in the order a user is shown them.
std::span<const FormatInfo> formats();

// A format by its name (not its alias).
std::optional<Format> parseFormat(std::string_view name);
std::string_view formatName(Format format);
// The file name extension of an output: ".txt", ".html", ".odt", ".jsonl".
std::string_view extension(Format format);
// The format whose extension that is, in any case ("REPORT.ODT" is ODT), or nullopt.
std::optional<Format> formatOfExtension(std::string_view extension);

// A document read to its end and written.
struct Converted {
    // Bytes that stood for no character under the code page, written as U+FFFD (the event
    // trace passes bytes as numbers and replaces none).
    std::size_t replacedBytes = 0;
};

// The document converted, or why not, by the verdict of the read alone: NotADocument, the
// module refused the file; Damaged, it opened it but a read failed; Unreadable, the host kit
// could not set the document up (memory) or the ODT back end could not be loaded.
using ConvertResult = host::Result<Converted, host::Failure>;

// What the outputs take besides the document's content.
struct DocumentInfo {
    // Empty: none. Text: UTF-8 without control characters, which XML and HTML cannot carry;
    // titleFromPath makes it so, and the back ends take it as it is.
    std::string title;
    // What each selector shows in (HTML and ODT).
    Faces faces = {};
};

// The title of a document read from path: its file name without the extension.
std::string titleFromPath(const std::filesystem::path &path);

// Replays the document in file from its start and writes it to output. Text, events and
// HTML are written as the document is read (HTML after a first replay that learns the
// document's paragraph formats); ODT once it has been read whole. The output may hold part
// of a document when the result is a failure: the caller discards it. A failure of the
// output itself is the output's (Output::failure()): the replay goes on without writing.
ConvertResult convert(const host::Module &module, HostFile &file, Format format,
                      const CodePage &codePage, Output &output, const DocumentInfo &info = {});

}  // namespace qaw::render
