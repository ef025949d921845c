/*
 * Unpacks a zip archive held in memory and checks its structure on the way, stopping at the first
 * fault. readZip starts from the end record in the last 22 bytes, finds the central directory
 * through it and walks its records; each leads to a local header and its data, which is copied or
 * passed to inflateRaw and then held against the recorded size and CRC. Two running offsets, one
 * in the directory and one in the entries, must meet the ends of their parts exactly. An item
 * joins the result after its own checks, so on a fault the earlier items remain.
 */
#include "zip_reader.h"

#include <zlib.h>

#include <cstdint>

namespace qaw::test {
namespace {

// Reads low byte first: 0x50 0x4B gives 0x4B50. The casts through unsigned char keep a byte such
// as 0xFF from being sign-extended over the higher bits. There is no bounds check, so at + 1 must
// lie inside b.
unsigned u16(std::string_view b, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

std::uint32_t zlibCrc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

bool inflateRaw(std::string_view deflated, std::string &out) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate with no header or trailer; 15 allows
    // the largest window, 32 KiB.
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    out.clear();
    int status = Z_OK;
    char chunk[65536];
    // The loop ends on any status but Z_OK. Input that is cut short ends it too, because zlib
    // reports Z_BUF_ERROR once it can make no progress. What was inflated by then stays in out.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

// With duplicate names the first in directory order wins. An empty entry and a missing one give
// the same result.
std::string ZipContents::entry(std::string_view name) const {
    for (const ZipItem &item : items) {
        if (item.name == name) return item.bytes;
    }
    return {};
}

ZipContents readZip(std::string_view b) {
    ZipContents z;
    const auto fail = [&](std::string what) {
        z.error = std::move(what);
        return z;
    };
    // We write no archive comment, so the end record is the last 22 bytes.
    if (b.size() < 22 || u32(b, b.size() - 22) != 0x06054B50) return fail("no end record");
    const std::size_t end = b.size() - 22;
    const unsigned count = u16(b, end + 10);
    const std::uint32_t directorySize = u32(b, end + 12);
    const std::uint32_t directoryAt = u32(b, end + 16);
    // The two entry counts must agree, and the directory must end exactly where the end record
    // begins. The sum is made in std::size_t so that, where that is 64 bits wide, two large 32-bit
    // values cannot wrap round to a match.
    if (u16(b, end + 8) != count || std::size_t{directoryAt} + directorySize != end) {
        return fail("end record inconsistent");
    }
    std::size_t at = directoryAt;
    std::size_t nextLocal = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (at + 46 > end || u32(b, at) != 0x02014B50) return fail("bad directory record");
        const unsigned nameLength = u16(b, at + 28);
        const unsigned extra = u16(b, at + 30);
        const unsigned comment = u16(b, at + 32);
        const std::uint32_t local = u32(b, at + 42);
        ZipItem item;
        item.name = std::string(b.substr(at + 46, nameLength));
        item.flags = u16(b, at + 8);
        item.method = u16(b, at + 10);
        item.dosTime = u16(b, at + 12);
        item.dosDate = u16(b, at + 14);
        const std::uint32_t crc = u32(b, at + 16);
        const std::uint32_t packed = u32(b, at + 20);
        const std::uint32_t size = u32(b, at + 24);
        // Entries lie one after another from the start, in the directory's order.
        if (local != nextLocal || local + 30 > directoryAt || u32(b, local) != 0x04034B50) {
            return fail(item.name + ": local header not where the directory says");
        }
        // Version needed, flags, method, time, date, CRC, sizes and name length agree.
        if (b.substr(local + 4, 22) != b.substr(at + 6, 22) ||
            b.substr(local + 30, nameLength) != item.name) {
            return fail(item.name + ": local header differs from its directory record");
        }
        // Bit 3 means that the CRC and sizes follow the data instead of standing in the local
        // header.
        if ((item.flags & 8U) != 0) return fail(item.name + ": data descriptor");
        item.localExtra = u16(b, local + 28);
        const std::size_t data = local + 30 + nameLength + item.localExtra;
        if (data + packed > directoryAt) return fail(item.name + ": data past the directory");
        const std::string_view stored = b.substr(data, packed);
        if (item.method == 0) {
            if (packed != size) return fail(item.name + ": stored sizes differ");
            item.bytes = std::string(stored);
        } else if (item.method == 8) {
            if (!inflateRaw(stored, item.bytes))
                return fail(item.name + ": zlib cannot inflate it");
        } else {
            return fail(item.name + ": unknown method");
        }
        if (item.bytes.size() != size) return fail(item.name + ": size differs");
        if (zlibCrc(item.bytes) != crc) return fail(item.name + ": CRC differs");
        nextLocal = data + packed;
        at += 46 + nameLength + extra + comment;
        z.items.push_back(std::move(item));
    }
    // Both walks must have used up their parts. In an empty archive all four values are 0, so it
    // passes without entering the loop.
    if (nextLocal != directoryAt || at != end) return fail("bytes between the parts");
    return z;
}

}  // namespace qaw::test
