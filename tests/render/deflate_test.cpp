// Our deflate and CRC-32 against zlib: every output inflated by zlib's inflate, sizes held
// against zlib's default level, CRCs against zlib's crc32.
#include "deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "crc32.h"
#include "huffman_code.h"
#include "qaw/test/qaw_command.h"
#include "zip_reader.h"

namespace {

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes) c = static_cast<char>(generator() & 0xFFU);
    return bytes;
}

std::string zlibDeflate(std::string_view bytes, int level) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(::deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The content.xml of a sample, as qaw writes it.
std::string sampleContent(std::string_view sample) {
    const qaw::test::TempDir dir;
    const auto result = qaw::test::runQaw(
        {"convert", qaw::test::samplePath(sample), "--to", "odt", "-o", dir / "s.odt"});
    EXPECT_EQ(result.status, 0) << result.err;
    return qaw::test::readZip(qaw::test::readFile(dir / "s.odt")).entry("content.xml");
}

struct Case {
    const char *name;
    std::string bytes;
    // At most this many times zlib's level 6 output, plus 16 bytes.
    double againstZlib;
};

// Bytes whose counts follow the Fibonacci numbers, shuffled: an unlimited Huffman code of
// them would be deeper than deflate's 15 bits.
std::string fibonacciBytes() {
    std::string bytes;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int c = 0; c < 24; ++c, b = a + b, a = b - a) bytes.append(a, static_cast<char>('A' + c));
    std::mt19937 generator(6);
    std::shuffle(bytes.begin(), bytes.end(), generator);
    return bytes;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({"empty", "", 1.0});
    all.push_back({"one byte", "x", 1.0});
    all.push_back({"no repeated three bytes",
                   [] {
                       std::string s;
                       for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
                       return s;
                   }(),
                   1.0});
    all.push_back({"random, 1 MB", randomBytes(1 << 20, 1), 1.001});
    all.push_back({"a run of 1 MB", std::string(1 << 20, 'a'), 1.1});
    for (const std::size_t run : {3, 4, 257, 258, 259, 260, 516, 517}) {
        // The run, after a byte that differs, so the first match is at distance 1.
        all.push_back({"runs of 3 to 517", "b" + std::string(run, 'a') + "b", 2.0});
    }
    // Every length: a random piece of each length, repeated after a random gap.
    std::string lengths;
    for (std::size_t length = 3; length <= 258; ++length) {
        const std::string piece = randomBytes(length, static_cast<unsigned>(length));
        lengths += piece;
        lengths += randomBytes(7, 0);
        lengths += piece;
    }
    all.push_back({"every match length", lengths, 1.02});
    // A match exactly at the window's end: only the distance 32768 finds the repeat.
    const std::string window = randomBytes(32768, 2);
    all.push_back({"distance 32768", window + window.substr(0, 4096), 1.01});
    // One byte further back than the window: no match may reach it.
    const std::string beyond = randomBytes(32769, 3);
    all.push_back({"distance 32769", beyond + beyond.substr(0, 4096), 1.01});
    // Distances of every code: a random piece repeated at growing distances.
    std::string distances;
    for (std::size_t distance = 1; distance <= 32768; distance *= 2) {
        const std::string gap = randomBytes(distance, static_cast<unsigned>(distance) + 7);
        distances += gap + gap.substr(0, std::min<std::size_t>(distance, 20));
    }
    all.push_back({"distances of every code", distances, 1.01});
    all.push_back({"Fibonacci counts", fibonacciBytes(), 1.01});
    all.push_back({"a sample's content.xml", sampleContent("long"), 1.02});
    all.push_back({"another sample's content.xml", sampleContent("report"), 1.02});
    return all;
}

TEST(Deflate, ZlibInflatesEveryOutputToItsInputAndSizesStayNearZlibs) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string packed = qaw::render::deflate(c.bytes);
        std::string unpacked;
        ASSERT_TRUE(qaw::test::inflateRaw(packed, unpacked));
        ASSERT_EQ(unpacked.size(), c.bytes.size());
        EXPECT_TRUE(unpacked == c.bytes);
        const std::size_t zlib = zlibDeflate(c.bytes, 6).size();
        EXPECT_LE(static_cast<double>(packed.size()), c.againstZlib * zlib + 16)
            << "ours " << packed.size() << ", zlib's " << zlib;
        // Never more than stored blocks would take: five bytes a block of 16384 symbols.
        EXPECT_LE(packed.size(), c.bytes.size() + 5 * (c.bytes.size() / 16384 + 1));
    }
}

TEST(Deflate, RepeatsCompressAtTheWindowsEdgeOnly) {
    // A repeat at distance 32768 is found; one at 32769 is out of reach (stored, in effect).
    const std::string window = randomBytes(32768, 2);
    EXPECT_LT(qaw::render::deflate(window + window).size(), 32768 + 512U);
    const std::string beyond = randomBytes(32769, 3);
    EXPECT_GT(qaw::render::deflate(beyond + beyond).size(), 2 * 32768U);
}

TEST(Deflate, TheSameBytesGiveTheSameOutput) {
    const std::string content = sampleContent("report");
    EXPECT_EQ(qaw::render::deflate(content), qaw::render::deflate(content));
}

// Every code complete (Kraft's sum exactly 1), within its limit, and never longer for a more
// frequent symbol.
TEST(HuffmanCode, CodesAreCompleteLimitedAndOrderedByFrequency) {
    std::vector<std::uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i)
        fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    const std::vector<std::pair<std::vector<std::uint32_t>, int>> cases = {
        {std::vector<std::uint32_t>(30, 0), 15},  // nothing used: still two codes
        {{0, 0, 7, 0}, 15},                       // one symbol used: and one more
        {{5, 5, 5, 5, 5}, 15},
        {fibonacci, 15},
        {std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19), 7},
    };
    for (const auto &[frequencies, limit] : cases) {
        const auto lengths = qaw::render::deflate_detail::codeLengths(frequencies, limit);
        ASSERT_EQ(lengths.size(), frequencies.size());
        double kraft = 0;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_LE(lengths[s], limit);
            if (frequencies[s] != 0) {
                EXPECT_NE(lengths[s], 0) << "symbol " << s;
            }
            if (lengths[s] != 0) kraft += 1.0 / static_cast<double>(1U << lengths[s]);
            for (std::size_t t = 0; t < lengths.size(); ++t) {
                if (frequencies[s] > frequencies[t] && lengths[t] != 0) {
                    EXPECT_LE(lengths[s], lengths[t]) << "symbols " << s << " and " << t;
                }
            }
        }
        EXPECT_EQ(kraft, 1.0);
    }
}

TEST(Crc32, AgreesWithZlib) {
    const std::string random = randomBytes(100000, 4);
    for (const std::string_view bytes :
         {std::string_view(), std::string_view("123456789"), std::string_view(random)}) {
        EXPECT_EQ(qaw::render::crc32(bytes),
                  ::crc32(0, reinterpret_cast<const Bytef *>(bytes.data()),
                          static_cast<uInt>(bytes.size())));
    }
    // Continued over a split, as over a whole.
    const std::string_view whole(random);
    EXPECT_EQ(qaw::render::crc32(whole.substr(777), qaw::render::crc32(whole.substr(0, 777))),
              qaw::render::crc32(whole));
}

}  // namespace
