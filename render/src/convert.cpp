/*
 * Turns one document into text, HTML, ODT or a trace of events by reading it through the host into
 * a writer chosen by format. convert() makes the writer. Text, events and ODT then go through
 * replay(), which reads the document once, while HTML goes through writeHtml(), which reads it
 * twice, first to survey it and then to write the page. Both rely on readToEnd() and hand back a
 * host::Failure with a verdict when opening or reading fails. The lookups by name and extension
 * search the same table, kFormats, in its order.
 */
#include "qaw/render/convert.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "odt_back_end.h"
#include "qaw/host/document.h"
#include "qaw/render/call_trace_writer.h"
#include "qaw/render/html_writer.h"
#include "qaw/render/text_writer.h"

namespace qaw::render {
namespace {

// The one table of the formats: a new one is a line here and a writer in convert().
constexpr std::array<FormatInfo, 4> kFormats = {{
    {Format::Text, "text", "txt", ".txt"},
    {Format::Html, "html", "", ".html"},
    {Format::Odt, "odt", "", ".odt"},
    {Format::Events, "events", "", ".jsonl"},
}};

// Falls back to the first row, text, for a value that has no row, so formatName() and extension()
// have a row to read whatever they are given.
const FormatInfo &info(Format format) {
    for (const FormatInfo &entry : kFormats) {
        if (entry.format == format) return entry;
    }
    return kFormats[0];
}

// File names are bytes; a title must be text, which XML and HTML take no control codes in.
// Each byte that starts no well-formed UTF-8 sequence, and each control character (C0, DEL
// and C1), becomes U+FFFD.
std::string titleText(std::string_view bytes) {
    std::string out;
    // Each pass takes at least one byte, so the loop ends on any input. For E2 82 41, E2 asks for
    // three bytes but 41 is no continuation byte: E2 becomes U+FFFD, then 82, which starts
    // nothing, becomes another, and 41 is kept as "A".
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // Stays 0 for 80 to C1 and F5 to FF, which start no sequence.
        std::size_t size = 0;
        unsigned char low = 0x80;  // bounds of the second byte: no overlong forms, surrogates
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            size = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            size = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            size = 3;
            // After E0 a second byte under A0 would spell a code point below U+0800, which fits in
            // two bytes; after ED one over 9F would spell a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            size = 4;
            // F0 needs 90 or more to reach U+10000, and F4 must stay at 8F or less to end at
            // U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // The length is checked before any later byte is read, so a sequence cut off by the end of
        // the name is malformed and never read past.
        bool good = size != 0 && at + size <= bytes.size();
        for (std::size_t i = 1; good && i < size; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            good = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        // The C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8, so they show only in the
        // second byte; good must hold before that byte is read.
        const bool control =
            (size == 1 && (lead < 0x20 || lead == 0x7F)) ||
            (good && lead == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA0);
        if (good && !control) {
            out.append(bytes.substr(at, size));
            at += size;
        } else {
            out += "\xEF\xBF\xBD";
            // A control character is skipped whole, so C2 85 gives one U+FFFD. A malformed
            // sequence gives up only its first byte, as the next may begin a good character.
            at += good ? size : 1;
        }
    }
    return out;
}

host::Failure failure(host::Verdict verdict, std::string reason) {
    return {verdict, std::move(reason), std::nullopt, std::nullopt};
}

// Only NotADocument keeps a verdict of its own; every other error code counts as Unreadable.
host::Failure openFailure(const host::Error &error) {
    return failure(error.code == host::ErrorCode::NotADocument ? host::Verdict::NotADocument
                                                               : host::Verdict::Unreadable,
                   error.message);
}

// Reads on to the end of the document, from start when given.
host::Result<void, host::Failure> readToEnd(host::Document &document,
                                            const host::Place *start = nullptr) {
    for (;;) {
        // start is cleared as it is used, so only the first pass jumps to it. Were it kept, a pass
        // after Stopped would jump back and read the same part again.
        const host::ReadResult result =
            start != nullptr ? document.readFrom(*std::exchange(start, nullptr)) : document.read();
        switch (result) {
            case host::ReadResult::Ended:
                return {};
            case host::ReadResult::Failed:
                return failure(host::Verdict::Damaged, "damaged document: the read failed");
            case host::ReadResult::Stopped:
                break;  // no sink here asks to stop; read on
        }
    }
}

// Opens the document with sink, reads it to the end, then lets finish write what is left and
// say how many bytes it wrote as U+FFFD.
template <typename Finish>
ConvertResult replay(const host::Module &module, HostFile &file, host::Sink sink, Finish &&finish) {
    // finish runs only after a complete read: a failure to open or to read returns before it.
    auto document = host::Document::open(module, file, sink);
    if (!document) return openFailure(document.error());
    if (auto read = readToEnd(*document); !read) return read.error();
    return Converted{finish()};
}

ConvertResult writeHtml(const host::Module &module, HostFile &file, const CodePage &codePage,
                        Output &output, const DocumentInfo &info) {
    HtmlWriter writer(codePage, output, info.title, info.faces);
    auto document = host::Document::open(module, file, writer.survey());
    if (!document) return openFailure(document.error());
    // Taken before the first read moves the document on, so that the second pass can begin where
    // the survey did.
    const host::Place start = document->place();
    if (auto surveyed = readToEnd(*document); !surveyed) return surveyed.error();
    // The sink is changed only once the survey has seen the whole document, and before the second
    // read, which would otherwise feed the survey again.
    document->setSink(writer.startPage());
    if (auto read = readToEnd(*document, &start); !read) return read.error();
    writer.finish();
    return Converted{writer.replacedBytes()};
}

}  // namespace

std::span<const FormatInfo> formats() {
    return kFormats;
}

// The name must match exactly, case included, unlike an extension in formatOfExtension().
std::optional<Format> parseFormat(std::string_view name) {
    for (const FormatInfo &entry : kFormats) {
        if (entry.name == name) return entry.format;
    }
    return std::nullopt;
}

std::string titleFromPath(const std::filesystem::path &path) {
    // stem() drops only the last extension: "report.v2.doc" gives "report.v2".
    return titleText(path.stem().string());
}

std::string_view formatName(Format format) {
    return info(format).name;
}
std::string_view extension(Format format) {
    return info(format).extension;
}

std::optional<Format> formatOfExtension(std::string_view extension) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (const FormatInfo &entry : kFormats) {
        // This form of std::equal compares the lengths too, so a mere prefix of an extension does
        // not match.
        if (std::equal(entry.extension.begin(), entry.extension.end(), extension.begin(),
                       extension.end(), [&](char a, char b) { return lower(a) == lower(b); }))
            return entry.format;
    }
    return std::nullopt;
}

ConvertResult convert(const host::Module &module, HostFile &file, Format format,
                      const CodePage &codePage, Output &output, const DocumentInfo &info) {
    switch (format) {
        case Format::Text: {
            TextWriter writer(codePage, output);
            return replay(module, file, writer, [&] {
                writer.finish();
                return writer.replacedBytes();
            });
        }
        case Format::Events: {
            CallTraceWriter writer(output);
            return replay(module, file, writer, [&] {
                writer.finish();
                return std::size_t{0};
            });
        }
        case Format::Html:
            return writeHtml(module, file, codePage, output, info);
        case Format::Odt: {
            const BackEnd &backEnd = odtBackEnd();
            // Without a back end the conversion fails here, before the document is opened.
            if (!backEnd) return failure(host::Verdict::Unreadable, backEnd.error());
            OdtDocument writer(**backEnd, codePage, info);
            return replay(module, file, writer.sink(), [&] {
                // The ODT writer first gets output here, so a document that fails to read has had
                // nothing written to output by it.
                writer.finish(output);
                return writer.replacedBytes();
            });
        }
    }
    // Reached only by a value that is none of the enumerators above, such as one cast from a
    // number; unlike info(), this does not fall back to text.
    return failure(host::Verdict::Unreadable, "unknown output format");
}

}  // namespace qaw::render
