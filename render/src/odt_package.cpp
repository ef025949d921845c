// The ODF package: a zip archive whose first entry is the media type, stored, so that a
// reader can recognise the file from its first bytes.
#include <zip.h>

#include <memory>

#include "qaw/render/odt_writer.h"

namespace qaw::render {
namespace {

struct SourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

struct ArchiveDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

[[noreturn]] void fail(std::string_view what, zip_error_t *error) {
    std::string message = "cannot package the document: ";
    message += what;
    if (error != nullptr) {
        message += ": ";
        message += zip_error_strerror(error);
    }
    throw OutputError(message);
}

#ifdef QAW_ODT_STORE_EVERYTHING
// Fuzz builds: deflating is zlib's work, not ours, and under the sanitizers its per-entry
// state costs more than the whole conversion; the package stays a valid ODT either way.
constexpr bool kStoreEverything = true;
#else
constexpr bool kStoreEverything = false;
#endif

// Every entry's time: the first day a zip can name, 1980-01-01 at 00:00, in DOS form (the
// year since 1980, the month and the day in bits 9, 5 and 0).
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

void addEntry(zip_t *archive, const char *name, std::string_view bytes, bool store) {
    // The archive reads the bytes at zip_close; they outlive it in the caller's streams.
    zip_source_t *source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr) fail(name, zip_get_error(archive));
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(name, zip_get_error(archive));
    }
    const zip_int32_t method = store || kStoreEverything ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
        fail(name, zip_get_error(archive));
    }
    // Not the time of the conversion: the same document makes the same bytes, wherever and
    // whenever it is converted (the viewer's are compared with them).
    if (zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), 0, kDosDate, 0) != 0) {
        fail(name, zip_get_error(archive));
    }
}

}  // namespace

std::string packageOdt(const OdtStreams &streams) {
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) fail("no memory", &error);
    // The archive writes back into the buffer source, which must stay after zip_close.
    zip_source_keep(buffer.get());
    ArchivePtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_fini(&error);
        fail("zip_open_from_source", nullptr);
    }

    addEntry(archive.get(), "mimetype", kOdtMediaType, true);
    addEntry(archive.get(), "META-INF/manifest.xml", streams.manifest, false);
    addEntry(archive.get(), "content.xml", streams.content, false);
    addEntry(archive.get(), "styles.xml", streams.styles, false);
    addEntry(archive.get(), "meta.xml", streams.meta, false);
    if (!streams.settings.empty()) addEntry(archive.get(), "settings.xml", streams.settings, false);

    if (zip_close(archive.get()) != 0) fail("zip_close", zip_get_error(archive.get()));
    (void)archive.release();  // zip_close freed it

    zip_source_t *source = buffer.get();
    if (zip_source_open(source) != 0) fail("reading the package", zip_source_error(source));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        zip_source_close(source);
        fail("reading the package", zip_source_error(source));
    }
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        fail("reading the package", zip_source_error(source));
    }
    zip_error_fini(&error);
    return bytes;
}

}  // namespace qaw::render
