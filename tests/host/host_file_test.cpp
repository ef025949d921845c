// The kit's host files over a descriptor and over memory, the adapter that makes their entries
// and tells observers of reads, and the tests' file that fails on demand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "qaw/host/fd_file.h"
#include "qaw/host/memory_file.h"
#include "qaw/test/faulty_file.h"
#include "support/temp_file.h"

namespace qaw::host {
namespace {

// The host file as the module calls it: through the five entries alone.
struct Caller {
    HostFile &file;
    std::int32_t read(std::vector<std::uint8_t> &into, std::uint32_t count) {
        into.assign(count, 0xAA);
        std::uint32_t delivered = 0xDEAD;
        const std::int32_t status = file.read(&file, into.data(), count, &delivered);
        into.resize(status == 0 ? delivered : 0);
        return status;
    }
    std::int32_t seek(std::uint32_t offset) { return file.seek(&file, 0, offset); }
    std::int32_t tell(std::uint32_t &position) { return file.tell(&file, &position); }
};

using qaw::test::FaultyFile;
using qaw::test::FileOperation;
using test::TempFile;

const std::vector<std::uint8_t> kBytes = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(FdFile, ReadsSeeksAndTellsAtTheDescriptorsPosition) {
    const TempFile temp(kBytes);
    Result<std::unique_ptr<FdFile>> opened = FdFile::open(temp.path());
    ASSERT_TRUE(opened.ok());
    FdFile &file = **opened;
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;

    ASSERT_EQ(caller.read(got, 4), 0);
    EXPECT_EQ(got, std::vector<std::uint8_t>(kBytes.begin(), kBytes.begin() + 4));
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 4);

    ASSERT_EQ(caller.seek(7), 0);
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_CUR), 7);
    // Whoever else moves the descriptor moves the host file.
    ASSERT_EQ(::lseek(file.fd(), 2, SEEK_SET), 2);
    std::uint32_t position = 0;
    ASSERT_EQ(caller.tell(position), 0);
    EXPECT_EQ(position, 2U);

    // Past the end: status 0 and nothing delivered.
    ASSERT_EQ(caller.seek(100), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    EXPECT_TRUE(got.empty());
}

TEST(FdFile, ReportsFailuresAsTheModuleSeesThem) {
    // A directory opens but cannot be read; a pipe cannot seek or tell.
    const int directory = ::open(std::filesystem::temp_directory_path().c_str(), O_RDONLY);
    ASSERT_GE(directory, 0);
    FdFile unreadable(directory);
    std::vector<std::uint8_t> got;
    EXPECT_NE(Caller{unreadable.hostFile()}.read(got, 4), 0);
    ::close(directory);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    FdFile pipe(pipeEnds[0]);
    std::uint32_t position = 0;
    EXPECT_NE(Caller{pipe.hostFile()}.seek(0), 0);
    EXPECT_NE(Caller{pipe.hostFile()}.tell(position), 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    Result<std::unique_ptr<FdFile>> missing = FdFile::open("/nonexistent/document");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::FileNotOpened);
    EXPECT_EQ(missing.error().path, "/nonexistent/document");
}

TEST(FdFile, LeavesABorrowedDescriptorOpen) {
    const TempFile temp(kBytes);
    const int fd = ::open(temp.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    { FdFile borrowed(fd); }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);  // still a live descriptor
    EXPECT_EQ(::close(fd), 0);
}

// Reads as the module makes them: a tell, then a load, seeking back when the file moved.
struct Observed : ReadObserver {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;  // offset, count
    bool open = true;
    bool admit() override { return open; }
    void delivered(std::uint32_t offset, std::uint32_t count) override {
        reads.emplace_back(offset, count);
    }
};

TEST(HostFileAdapter, TellsObserversWhereEachReadBeganAndWhatItDelivered) {
    MemoryFile file(kBytes);
    Observed first;
    Observed second;
    file.observe(first);
    file.observe(second);
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;
    std::uint32_t position = 0;

    ASSERT_EQ(caller.tell(position), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    ASSERT_EQ(caller.seek(2), 0);
    ASSERT_EQ(caller.read(got, 3), 0);
    // The host moves the file between the module's calls; the module's tell finds it.
    ASSERT_EQ(file.seek(9), 0);
    ASSERT_EQ(caller.tell(position), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0, 4}, {4, 4}, {2, 3}, {9, 1}};
    EXPECT_EQ(first.reads, expected);
    EXPECT_EQ(second.reads, expected);

    // An observer that no longer admits reads fails them, delivering nothing.
    second.open = false;
    EXPECT_EQ(caller.read(got, 4), 1);
    EXPECT_EQ(first.reads.size(), expected.size());
}

TEST(HostFileAdapter, TellsNothingOfReadsFromAnUnknownPlace) {
    FaultyFile file(kBytes);
    file.fail(FileOperation::Read, 2);
    file.fail(FileOperation::Tell, 1);
    Observed observed;
    file.observe(observed);
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;
    std::uint32_t position = 0;

    ASSERT_EQ(caller.read(got, 4), 0);  // before any tell or seek: the place is unknown
    ASSERT_EQ(caller.seek(0), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    ASSERT_EQ(caller.read(got, 4), 1);
    ASSERT_EQ(caller.read(got, 4), 0);  // after a failed read
    ASSERT_EQ(caller.tell(position), 0);
    ASSERT_EQ(caller.read(got, 2), 0);
    ASSERT_EQ(caller.tell(position), 1);
    ASSERT_EQ(caller.read(got, 2), 0);  // after a failed tell
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0, 4}, {8, 2}};
    EXPECT_EQ(observed.reads, expected);
}

// A host file whose members throw: the exception never reaches the module.
struct ThrowingFile : HostFileAdapter<ThrowingFile> {
    std::int32_t read(std::span<std::uint8_t> /*destination*/, std::uint32_t & /*delivered*/) {
        throw std::runtime_error("read");
    }
    std::int32_t seek(std::uint32_t /*offset*/) { throw std::runtime_error("seek"); }
    std::int32_t tell(std::uint32_t & /*position*/) { throw std::runtime_error("tell"); }
};

TEST(HostFileAdapter, AnswersFailureForAMemberThatThrows) {
    ThrowingFile file;
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;
    std::uint32_t position = 0;
    EXPECT_EQ(caller.read(got, 4), 1);
    EXPECT_EQ(caller.seek(0), 1);
    EXPECT_EQ(caller.tell(position), 1);
}

TEST(MemoryFile, ReadsSeeksAndTellsOverItsBytes) {
    MemoryFile file(kBytes);
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;
    ASSERT_EQ(caller.read(got, 4), 0);
    EXPECT_EQ(std::string(got.begin(), got.end()), "0123");
    ASSERT_EQ(caller.seek(8), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    EXPECT_EQ(std::string(got.begin(), got.end()), "89");
    std::uint32_t position = 0;
    ASSERT_EQ(caller.tell(position), 0);
    EXPECT_EQ(position, 10U);
    // Past the end: status 0 and nothing delivered.
    ASSERT_EQ(caller.seek(100), 0);
    ASSERT_EQ(caller.read(got, 4), 0);
    EXPECT_TRUE(got.empty());
}

struct FaultCase {
    const char *name;
    void (*arrange)(FaultyFile &);
    // Three reads of 4 bytes from the start, then a seek to 8 and a tell.
    std::vector<std::int32_t> readStatus;
    std::vector<std::string> readBytes;
    std::int32_t seekStatus;
    std::int32_t tellStatus;
    std::uint32_t position;  // what tell reports (when it succeeds), or where the file stands
};

void PrintTo(const FaultCase &c, std::ostream *out) {
    *out << c.name;
}

class FaultyFileTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultyFileTest, BehavesAsArranged) {
    const FaultCase &c = GetParam();
    FaultyFile file(kBytes);
    c.arrange(file);
    Caller caller{file.hostFile()};
    std::vector<std::uint8_t> got;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(caller.read(got, 4), c.readStatus[i]) << "read " << i;
        EXPECT_EQ(std::string(got.begin(), got.end()), c.readBytes[i]) << "read " << i;
    }
    EXPECT_EQ(caller.seek(8), c.seekStatus);
    std::uint32_t position = 0xFFFF;
    EXPECT_EQ(caller.tell(position), c.tellStatus);
    EXPECT_EQ(c.tellStatus == 0 ? position : file.position(), c.position);
    EXPECT_EQ(file.calls(FileOperation::Read), 3U);
    EXPECT_EQ(file.calls(FileOperation::Seek), 1U);
    EXPECT_EQ(file.calls(FileOperation::Tell), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyFileTest,
    testing::Values(
        FaultCase{"AsAsked", [](FaultyFile &) {}, {0, 0, 0}, {"0123", "4567", "89"}, 0, 0, 8},
        FaultCase{"FailedRead",
                  [](FaultyFile &f) { f.fail(FileOperation::Read, 1); },
                  {0, 1, 0},
                  {"0123", "", "4567"},
                  0,
                  0,
                  8},
        FaultCase{"FailingFromTheSecondRead",
                  [](FaultyFile &f) { f.failFrom(FileOperation::Read, 1); },
                  {0, 1, 1},
                  {"0123", "", ""},
                  0,
                  0,
                  8},
        FaultCase{"ShortRead",
                  [](FaultyFile &f) { f.shortenRead(0, 1); },
                  {0, 0, 0},
                  {"0", "1234", "5678"},
                  0,
                  0,
                  8},
        FaultCase{"EveryReadShort",
                  [](FaultyFile &f) { f.limitReads(3); },
                  {0, 0, 0},
                  {"012", "345", "678"},
                  0,
                  0,
                  8},
        FaultCase{"FailedSeek",
                  [](FaultyFile &f) { f.fail(FileOperation::Seek, 0); },
                  {0, 0, 0},
                  {"0123", "4567", "89"},
                  1,
                  0,
                  10},
        FaultCase{"FailedTell",
                  [](FaultyFile &f) { f.fail(FileOperation::Tell, 0); },
                  {0, 0, 0},
                  {"0123", "4567", "89"},
                  0,
                  1,
                  8}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qaw::host
