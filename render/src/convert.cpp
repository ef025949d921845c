#include "qaw/render/convert.h"

#include <array>

#include "qaw/host/document.h"
#include "qaw/render/call_trace_writer.h"
#include "qaw/render/html_writer.h"
#include "qaw/render/odt_writer.h"
#include "qaw/render/text_writer.h"

namespace qaw::render {
namespace {

struct FormatInfo {
    Format format;
    std::string_view name;
    std::string_view extension;
};

constexpr std::array<FormatInfo, 4> kFormats = {{
    {Format::Text, "text", ".txt"},
    {Format::Html, "html", ".html"},
    {Format::Odt, "odt", ".odt"},
    {Format::Events, "events", ".jsonl"},
}};

const FormatInfo &info(Format format) {
    for (const FormatInfo &entry : kFormats) {
        if (entry.format == format) return entry;
    }
    return kFormats[0];
}

// Opens the document with sink, reads it to the end, then lets finish write what is left.
template <typename Finish>
ConvertResult replay(const host::Module &module, HostFile &file, host::Sink sink, Finish &&finish) {
    auto document = host::Document::open(module, file, sink);
    if (!document) {
        const host::Error &error = document.error();
        if (error.code == host::ErrorCode::NotADocument) {
            return {ConvertStatus::NotADocument, "not a Q&A Write document"};
        }
        return {ConvertStatus::Failed, error.message};
    }
    for (;;) {
        switch (document->read()) {
            case host::ReadResult::Ended:
                finish();
                return {};
            case host::ReadResult::Failed:
                return {ConvertStatus::Damaged, "damaged document: the read failed"};
            case host::ReadResult::Stopped:
                break;  // no sink here asks to stop; read on
        }
    }
}

}  // namespace

std::optional<Format> parseFormat(std::string_view name) {
    for (const FormatInfo &entry : kFormats) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

std::string_view formatName(Format format) {
    return info(format).name;
}
std::string_view extension(Format format) {
    return info(format).extension;
}

ConvertResult convert(const host::Module &module, HostFile &file, Format format,
                      const CodePage &codePage, Output &output) {
    switch (format) {
        case Format::Text: {
            TextWriter writer(codePage, output);
            return replay(module, file, writer, [&] { writer.finish(); });
        }
        case Format::Events: {
            CallTraceWriter writer(output);
            return replay(module, file, writer, [&] { writer.finish(); });
        }
        case Format::Html: {
            HtmlWriter writer(codePage, output);
            return replay(module, file, writer.sink(), [&] { writer.finish(); });
        }
        case Format::Odt: {
            OdtWriter writer(codePage, output);
            return replay(module, file, writer.sink(), [&] { writer.finish(); });
        }
    }
    return {ConvertStatus::Failed, "unknown output format"};
}

}  // namespace qaw::render
