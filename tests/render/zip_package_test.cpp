// Our zip archives, read back by the tests' own reader over zlib.
#include "zip_package.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <random>
#include <string>

#include "zip_reader.h"

namespace {

using qaw::render::ZipEntry;

// The fixed seed gives the same bytes on every run. They hold no pattern deflate could use, so the
// noise entry is expected back stored.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(5);
    std::string bytes(size, '\0');
    for (char &c : bytes) c = static_cast<char>(generator() & 0xFFU);
    return bytes;
}

TEST(ZipPackage, EntriesComeBackInOrderStoredWhereDeflateWouldNotShrinkThem) {
    const std::string text(5000, 'x');
    const std::string noise = randomBytes(3000);
    const std::array entries = {
        ZipEntry{"mimetype", "application/vnd.oasis.opendocument.text", false},
        ZipEntry{"big.txt", text},
        ZipEntry{"noise", noise},
        ZipEntry{"empty", ""},
        ZipEntry{"dir/na\xC3\xAFve.txt", "caf\xC3\xA9"},
    };
    const auto archive = qaw::render::zipArchive(entries);
    ASSERT_TRUE(archive);
    const auto read = qaw::test::readZip(*archive);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.items.size(), entries.size());
    // name, method, UTF-8 flag
    const std::array<std::tuple<std::string_view, unsigned, unsigned>, 5> expected = {{
        {"mimetype", 0, 0},
        {"big.txt", 8, 0},
        {"noise", 0, 0},
        {"empty", 0, 0},
        {"dir/na\xC3\xAFve.txt", 0, 0x800},
    }};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto &item = read.items[i];
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.name, std::get<0>(expected[i]));
        EXPECT_EQ(item.method, std::get<1>(expected[i]));
        // 0x800 is bit 11, expected on the entry with the non-ASCII name. The noise entry has
        // bytes above 0x7F in its data and still expects 0, so the name decides.
        EXPECT_EQ(item.flags, std::get<2>(expected[i]));
        EXPECT_EQ(item.bytes, entries[i].bytes);
        EXPECT_EQ(item.dosTime, 0U);
        // The month starts at bit 5 and the year, counted from 1980, at bit 9, so 0x21 is 1 << 5 |
        // 1 with a zero year.
        EXPECT_EQ(item.dosDate, 0x21U);  // 1980-01-01
        EXPECT_EQ(item.localExtra, 0U);
    }
    // The media type readable at a fixed place from the start.
    EXPECT_EQ(archive->substr(30, 8 + entries[0].bytes.size()),
              "mimetype" + std::string(entries[0].bytes));
    // Packing the same entries again must give identical bytes, so nothing that varies between
    // calls may enter the archive.
    EXPECT_EQ(*qaw::render::zipArchive(entries), *archive);
}

TEST(ZipPackage, AnEmptyArchiveIsItsEndRecord) {
    const auto archive = qaw::render::zipArchive({});
    ASSERT_TRUE(archive);
    // Four signature bytes and 18 zero bytes make the 22-byte end record: counts, directory size,
    // offset and comment length are all 0.
    EXPECT_EQ(*archive, std::string("PK\5\6", 4) + std::string(18, '\0'));
    EXPECT_EQ(qaw::test::readZip(*archive).error, "");
}

// An entry of 4 GiB is refused before a byte of it is read: its pages, reserved and never
// touched, take no memory.
TEST(ZipPackage, AnEntryTooLargeForAZipWithoutZip64IsRefused) {
    if constexpr (sizeof(std::size_t) < 8) GTEST_SKIP() << "no 4 GiB on this target";
    // This is 4294967296, one more than a 32-bit size field can hold.
    const std::size_t size = std::size_t{1} << 32;
    // PROT_NONE makes a read of these pages crash the test, so an archiver that touched the data
    // before checking its size would not go unnoticed.
    void *pages =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const std::array entries = {
        ZipEntry{"small", "x"},
        ZipEntry{"content.xml", std::string_view(static_cast<const char *>(pages), size)},
    };
    const auto archive = qaw::render::zipArchive(entries);
    // The pages are released before the assertions, because a failing ASSERT returns from the test
    // at once. The view in entries must not be read after this.
    munmap(pages, size);
    ASSERT_FALSE(archive);
    EXPECT_NE(archive.error().reason.find("content.xml"), std::string::npos)
        << archive.error().reason;
    EXPECT_NE(archive.error().reason.find("4 GiB"), std::string::npos) << archive.error().reason;
}

}  // namespace
