// The host file's own promises: a behaviour that does not happen, or a canary that cannot
// fire, would let every suite built on it pass for the wrong reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include "qaw/test/unpleasant_file.h"

namespace qaw::test {
namespace {

std::vector<std::uint8_t> counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

struct Got {
    std::int32_t status;
    std::uint32_t count;
    std::array<std::uint8_t, 16> bytes;
};

Got readFrom(UnpleasantFile &file) {
    Got got{};
    got.bytes.fill(0);
    got.count = 12345;
    got.status = file.hostFile()->read(file.hostFile(), got.bytes.data(), 16, &got.count);
    return got;
}

TEST(UnpleasantFile, ShortFailingAndMovingCallsDoWhatTheyPromise) {
    const auto data = counting(40);
    UnpleasantFile file(data);
    file.maxRead = 3;
    Got got = readFrom(file);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.count, 3u);
    EXPECT_EQ(got.bytes[2], 3);
    EXPECT_EQ(got.bytes[3], kUndeliveredByte) << "the undelivered part is a canary";

    file.failRead = [](int n) { return n == 1; };
    file.countOnFailure = 9;
    got = readFrom(file);
    EXPECT_NE(got.status, 0);
    EXPECT_EQ(got.count, 9u) << "a failing read reports the count it was given";
    EXPECT_EQ(got.bytes[0], kUndeliveredByte);
    EXPECT_EQ(file.position(), 3u);

    file.moveAfterRead = [](std::uint32_t p) { return p + 10; };
    got = readFrom(file);
    EXPECT_EQ(got.bytes[0], 4);
    EXPECT_EQ(file.position(), 16u);

    file.failTell = [](int) { return true; };
    file.positionOnFailure = [](std::uint32_t lastReadEnd) { return lastReadEnd; };
    std::uint32_t position = 0;
    EXPECT_NE(file.hostFile()->tell(file.hostFile(), &position), 0);
    EXPECT_EQ(position, 6u) << "where the last read ended, not where the file stands";

    EXPECT_EQ(file.log(),
              (std::vector<FileOp>{
                  {FileOp::Read, 16}, {FileOp::Read, 16}, {FileOp::Read, 16}, {FileOp::Tell, 16}}));
    EXPECT_TRUE(file.intact());
}

TEST(UnpleasantFile, AWriteToTheHostFileObjectIsSeen) {
    UnpleasantFile file(counting(8));
    file.hostFile()->third = nullptr;  // what a module must never touch
    readFrom(file);
    EXPECT_FALSE(file.intact());
    EXPECT_FALSE(file.damage().empty());
}

TEST(UnpleasantFile, PlainMemoryAndAFileOnDiskDeliverTheSameBytes) {
    const auto data = counting(300);
    char path[] = "/tmp/qaw-unpleasant-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);

    auto plain = UnpleasantFile::plain(data);
    auto onDisk = UnpleasantFile::overFile(path);
    onDisk.maxRead = 7;
    for (UnpleasantFile *file : {&plain, &onDisk}) {
        HostFile *host = file->hostFile();
        ASSERT_EQ(host->seek(host, 0, 290), 0);
        std::array<std::uint8_t, 16> bytes{};
        std::uint32_t count = 0;
        ASSERT_EQ(host->read(host, bytes.data(), 16, &count), 0);
        ASSERT_EQ(count, file == &plain ? 10u : 7u);  // clamped at the end, or a short read
        EXPECT_EQ(bytes[0], data[290]);
        EXPECT_EQ(bytes[6], data[296]);
    }
    // A plain seek past the end stops at the end, as a bare host's does.
    HostFile *host = plain.hostFile();
    ASSERT_EQ(host->seek(host, 0, 5000), 0);
    std::uint32_t position = 0;
    ASSERT_EQ(host->tell(host, &position), 0);
    EXPECT_EQ(position, 300u);
    plain.moveTo(4000);  // so does a move, and a read there delivers nothing
    std::array<std::uint8_t, 16> bytes{};
    std::uint32_t count = 99;
    ASSERT_EQ(host->read(host, bytes.data(), 16, &count), 0);
    EXPECT_EQ(count, 0u);
    unlink(path);
}

}  // namespace
}  // namespace qaw::test
