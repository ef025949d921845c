#include "zip_package.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "crc32.h"
#include "deflate.h"

namespace qaw::render {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Readers take a 32-bit field of all ones (and an entry count of all ones) for a pointer
// into ZIP64 records, so those values are refused too.
constexpr std::uint64_t kMaxField = 0xFFFFFFFEU;
constexpr std::size_t kMaxEntries = 0xFFFEU;
constexpr std::size_t kMaxName = 0xFFFFU;
// The first day a zip can name, 1980-01-01, in DOS form (years since 1980, month and day in
// bits 9, 5 and 0), at 00:00: not the time of writing, so that the bytes depend on the
// entries alone.
constexpr std::uint16_t kDosDate = (0U << 9) | (1U << 5) | 1U;
constexpr std::uint16_t kDosTime = 0;
// Bit 11 of the flags: the name is UTF-8 (left clear for ASCII names, as readers expect).
constexpr std::uint16_t kUtf8Name = 1U << 11;
// The version of the format an entry needs: 1.0 to store, 2.0 to deflate; and the maker's,
// 2.0 on MS-DOS (no Unix permissions in the external attributes).
constexpr std::uint16_t kVersionStore = 10;
constexpr std::uint16_t kVersionDeflate = 20;
constexpr std::uint16_t kVersionMadeBy = 20;

void put16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFFU));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFFU));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

struct Written {
    std::uint16_t flags = 0;
    std::uint16_t method = kStored;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// The fields both headers share, from the version needed to the extra field's length.
void putCommon(std::string &out, const Written &w, std::string_view name) {
    put16(out, w.method == kDeflated ? kVersionDeflate : kVersionStore);
    put16(out, w.flags);
    put16(out, w.method);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, w.crc);
    put32(out, w.packedSize);
    put32(out, w.size);
    put16(out, static_cast<std::uint16_t>(name.size()));
    put16(out, 0);  // no extra field
}

ZipRefusal tooLarge(std::string_view name, std::string_view what) {
    std::string reason(name);
    reason += ": ";
    reason += what;
    reason += " would reach 4 GiB, which a zip archive without ZIP64 cannot hold";
    return {std::move(reason)};
}

}  // namespace

host::Result<std::string, ZipRefusal> zipArchive(std::span<const ZipEntry> entries) {
    if (entries.size() > kMaxEntries) return ZipRefusal{"too many entries for a zip archive"};
    std::string out;
    std::vector<Written> written;
    written.reserve(entries.size());
    for (const ZipEntry &entry : entries) {
        if (entry.name.size() > kMaxName) return ZipRefusal{"an entry's name is over 64 KiB"};
        if (entry.bytes.size() > kMaxField) return tooLarge(entry.name, "its size");
        if (out.size() > kMaxField) return tooLarge(entry.name, "its offset");
        Written w;
        w.offset = static_cast<std::uint32_t>(out.size());
        w.size = static_cast<std::uint32_t>(entry.bytes.size());
        w.crc = crc32(entry.bytes);
        const bool ascii = std::all_of(entry.name.begin(), entry.name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        w.flags = ascii ? 0 : kUtf8Name;
        std::optional<std::string> packed;
        if (entry.compress) {
            packed = deflate(entry.bytes);
            if (packed->size() >= entry.bytes.size()) packed.reset();
        }
        const std::string_view data = packed ? std::string_view(*packed) : entry.bytes;
        w.method = packed ? kDeflated : kStored;
        w.packedSize = static_cast<std::uint32_t>(data.size());
        put32(out, kLocalHeader);
        putCommon(out, w, entry.name);
        out += entry.name;
        out += data;
        written.push_back(w);
    }
    if (out.size() > kMaxField) return tooLarge("the central directory", "its offset");
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        put32(out, kCentralHeader);
        put16(out, kVersionMadeBy);
        putCommon(out, written[i], entries[i].name);
        put16(out, 0);  // no comment
        put16(out, 0);  // disk 0
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, written[i].offset);
        out += entries[i].name;
    }
    if (out.size() - directoryOffset > kMaxField) {
        return tooLarge("the central directory", "its size");
    }
    const auto directorySize = static_cast<std::uint32_t>(out.size() - directoryOffset);
    const auto count = static_cast<std::uint16_t>(entries.size());
    put32(out, kEndRecord);
    put16(out, 0);  // this disk
    put16(out, 0);  // the directory's disk
    put16(out, count);
    put16(out, count);
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, 0);  // no comment
    return out;
}

}  // namespace qaw::render
