// The module's replay as a host meets it, against its floor. The module is loaded from
// libqawfilter.so with dlopen; the floor reads the same in-memory document through the same
// host file in 2048-byte reads and makes one indirect call per byte, through a pointer loaded
// once from a volatile, to a character routine of routine 1's form doing the same trivial work.
// Both are timed alternately in one process; the medians of the runs are printed, the ratio
// last.
//
// Usage: host_replay MODULE [MB] [plain|dense]
//   plain: records of 20 paragraphs of 198 characters; dense: an escape every fourth byte
//   (attributes on and off, fonts) and a paragraph end every 200 bytes or so.
#include <qaw/host/module.h>
#include <qaw/test/unpleasant_file.h>
#include <qaw/writer/document.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace writer = qaw::writer;
using qaw::test::UnpleasantFile;

constexpr int kRuns = 9;
constexpr std::uint32_t kReadSize = 2048;
constexpr int kMaxRecords = 32000;
constexpr int kRecordBytes = 4000;  // the text of a record, near enough

// The trivial work of the character routine, the same for the module and the floor.
std::uint64_t sum = 0;
void onCharacter(std::uint16_t c, std::uint32_t /*user1*/, std::uint32_t /*user2*/) {
    sum += c;
}
std::int32_t onBreak(std::uint32_t /*what*/, std::uint32_t /*zero*/, std::uint32_t /*user1*/,
                     std::uint32_t /*user2*/) {
    return 0;
}

int recordsFor(int megabytes) {
    const auto records = static_cast<int>(static_cast<double>(megabytes) * 1048576 / kRecordBytes);
    return std::min(records, kMaxRecords);
}

// Letters with a space every seventh, then a paragraph end; the same text in every record.
std::vector<std::uint8_t> plainText() {
    constexpr int kParagraphs = 20;
    constexpr int kWidth = 198;
    std::vector<std::uint8_t> text;
    for (int p = 0; p < kParagraphs; ++p) {
        for (int i = 0; i < kWidth; ++i) {
            text.push_back(i % 7 == 6 ? ' ' : static_cast<std::uint8_t>('a' + (i * 5 + p) % 26));
        }
        text.insert(text.end(), {0xFF, 0x01});
    }
    return text;
}

// Two letters and a code, over and over; a paragraph end whenever the text passes a multiple
// of 200 bytes.
std::vector<std::uint8_t> denseText() {
    constexpr std::array<std::uint8_t, 8> kCodes = {0x80, 0x90, 0x81, 0x91, 0x89, 0x88, 0x85, 0x95};
    std::vector<std::uint8_t> text;
    while (text.size() + 6 <= kRecordBytes - 2) {
        text.insert(text.end(), {'a', 'b', 0xFF});
        text.push_back(kCodes[((text.size() - 1) / 4) % kCodes.size()]);
        if (text.size() % 200 < 4) text.insert(text.end(), {0xFF, 0x01});
    }
    text.insert(text.end(), {0xFF, 0x01});
    return text;
}

std::vector<std::uint8_t> buildDocument(const std::vector<std::uint8_t> &text, int records) {
    writer::Document doc;
    for (int r = 0; r < records; ++r) {
        writer::Record record;
        record.flags = 0;  // every record starts with nothing on
        record.text.raw(text);
        doc.records.push_back(std::move(record));
    }
    return writer::build(doc);
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double replayModule(const qaw::host::ModuleApi &api, std::span<const std::uint8_t> bytes) {
    auto file = UnpleasantFile::plain(bytes);
    const double start = seconds();
    ProcBlock *proc = api.allocProc();
    StreamBlock *stream = nullptr;
    api.localUp(file.hostFile(), &stream, proc);
    api.setUser(1, 2, proc);
    api.setSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&onCharacter), proc);
    api.setSoRtn(QAW_ROUTINE_BREAK, reinterpret_cast<VwRoutine>(&onBreak), proc);
    if (api.streamOpen(stream, 0, 0, nullptr, proc) != 0 || api.streamRead(stream, proc) != 0) {
        std::fprintf(stderr, "host_replay: the module failed to replay the document\n");
        std::exit(1);
    }
    HostFile *back = nullptr;
    api.localDown(stream, &back);
    api.freeProc(proc);
    return seconds() - start;
}

double replayFloor(std::span<const std::uint8_t> bytes) {
    auto file = UnpleasantFile::plain(bytes);
    HostFile *host = file.hostFile();
    void (*volatile loaded)(std::uint16_t, std::uint32_t, std::uint32_t) = &onCharacter;
    void (*const routine)(std::uint16_t, std::uint32_t, std::uint32_t) = loaded;
    std::array<std::uint8_t, kReadSize> buffer{};
    const double start = seconds();
    for (;;) {
        std::uint32_t got = 0;
        host->read(host, buffer.data(), kReadSize, &got);
        if (got == 0) break;
        for (std::uint32_t i = 0; i < got; ++i) routine(buffer[i], 1, 2);
    }
    return seconds() - start;
}

std::array<double, kRuns> sorted(std::array<double, kRuns> values) {
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: host_replay MODULE [MB] [plain|dense]\n");
        return 2;
    }
    auto module = qaw::host::Module::loadFile(argv[1]);
    if (!module) {
        std::fprintf(stderr, "host_replay: %s\n", module.error().message.c_str());
        return 2;
    }
    const qaw::host::ModuleApi &api = module.value().api();
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 32;
    const bool dense = argc > 3 && std::string_view(argv[3]) == "dense";
    const std::vector<std::uint8_t> bytes =
        buildDocument(dense ? denseText() : plainText(), recordsFor(megabytes));

    std::array<double, kRuns> moduleTimes{}, floorTimes{}, ratios{};
    replayModule(api, bytes);
    replayFloor(bytes);
    for (int i = 0; i < kRuns; ++i) {
        moduleTimes[i] = replayModule(api, bytes);
        floorTimes[i] = replayFloor(bytes);
        ratios[i] = moduleTimes[i] / floorTimes[i];
    }
    moduleTimes = sorted(moduleTimes);
    floorTimes = sorted(floorTimes);
    ratios = sorted(ratios);
    const double mb = static_cast<double>(bytes.size()) / 1048576;
    std::printf("document %.1f MB (%s): module %.0f MB/s, floor %.0f MB/s (medians of %d)\n", mb,
                dense ? "dense" : "plain", mb / moduleTimes[kRuns / 2], mb / floorTimes[kRuns / 2],
                kRuns);
    std::printf("module/floor time ratio %.3f (min %.3f, max %.3f)\n", ratios[kRuns / 2], ratios[0],
                ratios[kRuns - 1]);
    // The characters were really delivered.
    return sum == 0 ? 1 : 0;
}
