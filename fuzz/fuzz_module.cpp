// The module alone, driven by the input: a document, and a few leading bytes that steer the
// host. The host stops at chosen paragraph ends, keeps places and resumes them (also through a
// new stream block), and its file shortens or fails chosen reads, seeks and tells. Every
// routine touches what it is given, so a broken contract shows under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "qaw/filter.h"
#include "qaw/host_records.h"
#include "qaw/test/unpleasant_file.h"

namespace {

constexpr std::size_t kControlBytes = 8;

struct Control {
    std::uint8_t stopEvery;  // stop at paragraph ends whose number is a multiple (0: never)
    std::uint8_t failRead;   // the read of this number fails (0: none)
    std::uint8_t failSeek;
    std::uint8_t failTell;
    std::uint8_t maxRead;     // bytes per read at most (0: as asked)
    std::uint8_t resumeMode;  // bit 0 new stream block, bit 1 revisit an earlier place,
                              // bit 2 a failing tell reports where the last read ended,
                              // bit 3 the file also moves after every read
    std::uint8_t moveFile;    // move the host file between calls by this much
    std::uint8_t failCount;   // a failing read reports 16 times this count
};

// The host file as the control bytes make it: every call by its number, 1-based (0: none).
void configure(qaw::test::UnpleasantFile &file, const Control &control) {
    file.logging = false;
    file.maxRead = control.maxRead;
    const auto nth = [](int number) -> std::function<bool(int)> {
        if (number == 0) return nullptr;
        return [number](int call) { return call + 1 == number; };
    };
    file.failRead = nth(control.failRead);
    file.failSeek = nth(control.failSeek);
    file.failTell = nth(control.failTell);
    file.countOnFailure = 16U * control.failCount;
    if ((control.resumeMode & 4) != 0) {
        file.positionOnFailure = [](std::uint32_t lastReadEnd) { return lastReadEnd; };
    }
    if ((control.resumeMode & 8) != 0) {
        const std::uint32_t by = control.moveFile;
        file.moveAfterRead = [by](std::uint32_t position) { return position + by; };
    }
}

struct Host {
    const Control *control;
    int paragraphs = 0;
    bool ended = false;
    std::uint32_t checksum = 0;
};

Host *hostOf(std::uint32_t user1, std::uint32_t user2) {
    // The user words carry the host's pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Host *>(static_cast<std::uintptr_t>(user1) |
                                    (static_cast<std::uintptr_t>(user2) << 32));
}

void onCharacter(std::uint16_t c, std::uint32_t u1, std::uint32_t u2) {
    hostOf(u1, u2)->checksum = hostOf(u1, u2)->checksum * 31 + c;
}
void onOne(std::uint32_t a, std::uint32_t u1, std::uint32_t u2) {
    hostOf(u1, u2)->checksum += a;
}
std::int32_t onBreak(std::uint32_t a, std::uint32_t b, std::uint32_t u1, std::uint32_t u2) {
    Host *h = hostOf(u1, u2);
    h->checksum += a + b;
    if (a == 2) {
        h->ended = true;
        return 0;
    }
    const int n = h->paragraphs++;
    return h->control->stopEvery != 0 && n % h->control->stopEvery == 0 ? 1 : 0;
}
void onThree(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t u1,
             std::uint32_t u2) {
    hostOf(u1, u2)->checksum += a + b + c;
}
void onFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t u1,
            std::uint32_t u2) {
    hostOf(u1, u2)->checksum += a + b + c + d;
}

void install(ProcBlock *proc, Host *host) {
    const auto address = reinterpret_cast<std::uintptr_t>(host);
    VwSetUser(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32), proc);
    VwSetSoRtn(1, reinterpret_cast<VwRoutine>(&onCharacter), proc);
    VwSetSoRtn(2, reinterpret_cast<VwRoutine>(&onOne), proc);
    VwSetSoRtn(5, reinterpret_cast<VwRoutine>(&onBreak), proc);
    VwSetSoRtn(18, reinterpret_cast<VwRoutine>(&onThree), proc);
    VwSetSoRtn(31, reinterpret_cast<VwRoutine>(&onOne), proc);
    VwSetSoRtn(33, reinterpret_cast<VwRoutine>(&onFour), proc);
    VwSetSoRtn(99, reinterpret_cast<VwRoutine>(&onFour), proc);
}

struct Place {
    std::uint8_t save[QAW_SAVE_DATA_SIZE];
};

}  // namespace

// Keeps the routines' work observable.
volatile std::uint32_t observed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Control control{};
    std::memcpy(&control, data, size < kControlBytes ? size : kControlBytes);
    const std::size_t skip = size < kControlBytes ? size : kControlBytes;

    qaw::test::UnpleasantFile file(std::span<const std::uint8_t>(data + skip, size - skip));
    configure(file, control);
    Host host{&control};

    ProcBlock *proc = VwAllocProc();
    if (proc == nullptr) return 0;
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    if (stream == nullptr) {
        VwFreeProc(proc);
        return 0;
    }
    install(proc, &host);

    std::uint8_t info[QAW_OPEN_INFO_SIZE];
    if (VwStreamOpen(stream, 0, 0, info, proc) == 0) {
        VwStreamSection(stream, proc);
        std::vector<Place> places;
        // Each read ends at a stop or at the end; the host's own loop is bounded.
        for (int call = 0; call < 64 && !host.ended; ++call) {
            if (VwStreamRead(stream, proc) != 0) break;
            if (host.ended) break;
            Place place{};
            std::uint32_t position = 0;
            VwStreamTell(stream, &position);
            VwGetData(place.save, proc);
            qawSetResumePosition(place.save, position);
            places.push_back(place);
            file.moveTo(file.position() + control.moveFile);
            if ((control.resumeMode & 1) != 0 && call % 2 == 1) {
                HostFile *back = nullptr;
                VwLocalDown(stream, &back);
                VwLocalUp(back, &stream, proc);
                if (stream == nullptr) break;
                install(proc, &host);
            }
            const bool revisit = (control.resumeMode & 2) != 0 && call % 3 == 2;
            const Place &target = revisit ? places[places.size() / 2] : place;
            VwSetData(target.save, proc);
            if (VwStreamSeek(stream, proc) != 0) break;
        }
    }

    if (stream != nullptr) {
        HostFile *back = nullptr;
        VwLocalDown(stream, &back);
    }
    VwFreeProc(proc);
    if (!file.intact()) std::abort();  // the module wrote where it must not
    observed = host.checksum;
    return 0;
}
