/*
 * Implements the host file callbacks twice: a bare set that only copies and clamps, and an
 * instrumented set that logs, fails, shortens and moves the file as the public fields ask.
 * install() picks the set when the object is built. The callbacks receive a HostFile pointer and
 * get back to their state through Core, whose first member is that HostFile; the instrumented ones
 * go on through owner to the whole object. They also check the object's guard words on entry, and
 * damage() combines what they found with a check of its own.
 */
#include "qaw/test/unpleasant_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace qaw::test {

namespace {

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xC3;
constexpr std::uint64_t kCanary = 0x5EED'CA4A'12D0'0DADULL;
// The module never touches the host file's first and third words.
void *const kFirst = reinterpret_cast<void *>(0x5EED0001);
void *const kThird = reinterpret_cast<void *>(0x5EED0003);
// A plain file over no bytes still copies from a valid address.
constexpr std::uint8_t kNoBytes = 0;

}  // namespace

// owner holds this object's address, so the object must never move; plain() and overFile() can
// still return one by value because the result is constructed directly in place. A plain file
// borrows the caller's bytes, a memory file copies them.
UnpleasantFile::UnpleasantFile(std::span<const std::uint8_t> bytes, Kind kind)
    : core_{{kFirst, nullptr, kThird, nullptr, nullptr}, &kNoBytes, 0, 0, this, kCanary},
      kind_(kind) {
    install(kind);
    if (kind == Kind::Plain) {
        if (!bytes.empty()) core_.data = bytes.data();
        core_.size = static_cast<std::uint32_t>(bytes.size());
    } else {
        setData(bytes);
    }
}

UnpleasantFile::UnpleasantFile(const std::filesystem::path &path)
    : core_{{kFirst, nullptr, kThird, nullptr, nullptr}, &kNoBytes, 0, 0, this, kCanary},
      kind_(Kind::Descriptor) {
    install(kind_);
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error("cannot open " + path.string());
}

UnpleasantFile::~UnpleasantFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void UnpleasantFile::install(Kind kind) {
    const bool plain = kind == Kind::Plain;
    core_.entries.read = plain ? &plainRead : &read;
    core_.entries.seek = plain ? &plainSeek : &seek;
    core_.entries.tell = plain ? &plainTell : &tell;
}

// Lays out guard, bytes, guard: 10 bytes make a 138-byte buffer with the document at offset 64.
// core_.data is set again because the vector may have reallocated. The position is left where it
// was.
void UnpleasantFile::setData(std::span<const std::uint8_t> bytes) {
    guarded_.assign(kGuard, kGuardByte);
    guarded_.insert(guarded_.end(), bytes.begin(), bytes.end());
    guarded_.insert(guarded_.end(), kGuard, kGuardByte);
    core_.data = guarded_.data() + kGuard;
    core_.size = static_cast<std::uint32_t>(bytes.size());
}

// The bare host's read: copy what is left up to count, advance, report.
std::int32_t UnpleasantFile::plainRead(HostFile *file, void *destination, std::uint32_t count,
                                       std::uint32_t *delivered) {
    Core *f = reinterpret_cast<Core *>(file);
    // Relies on position never exceeding size, or the subtraction would wrap; plainSeek and moveTo
    // clamp to keep it so. With size 100, position 90 and count 30, n is 10.
    const std::uint32_t n = f->size - f->position < count ? f->size - f->position : count;
    std::memcpy(destination, f->data + f->position, n);
    f->position += n;
    *delivered = n;
    return 0;
}

std::int32_t UnpleasantFile::plainSeek(HostFile *file, std::uint32_t /*origin*/,
                                       std::uint32_t offset) {
    Core *f = reinterpret_cast<Core *>(file);
    f->position = offset > f->size ? f->size : offset;
    return 0;
}

std::int32_t UnpleasantFile::plainTell(HostFile *file, std::uint32_t *position) {
    *position = reinterpret_cast<Core *>(file)->position;
    return 0;
}

UnpleasantFile &UnpleasantFile::checked(HostFile *file) {
    UnpleasantFile &f = *reinterpret_cast<Core *>(file)->owner;
    // The object's own words at every call, to name the first call that found them changed.
    if (f.damage_.empty() && !f.wordsIntact()) {
        // The current call is not counted yet, so after two reads and one seek the text says call
        // 3, numbered from 0. Once damage_ is set it is not replaced, which keeps the earliest
        // finding.
        f.damage_ = "the host file object was written before call " +
                    std::to_string(f.readCount_ + f.seekCount_ + f.tellCount_);
    }
    return f;
}

bool UnpleasantFile::wordsIntact() const {
    return core_.entries.first == kFirst && core_.entries.third == kThird &&
           core_.canary == kCanary;
}

std::string UnpleasantFile::damage() const {
    if (!damage_.empty()) return damage_;
    if (!wordsIntact()) return "the host file object was written";
    // Only a memory file has filled guarded_; for the other kinds it is empty, and the guard
    // comparison below would reach outside it.
    if (kind_ != Kind::Memory) return {};
    static const std::array<std::uint8_t, kGuard> guard = [] {
        std::array<std::uint8_t, kGuard> bytes{};
        bytes.fill(kGuardByte);
        return bytes;
    }();
    if (std::memcmp(guarded_.data(), guard.data(), kGuard) != 0 ||
        std::memcmp(guarded_.data() + guarded_.size() - kGuard, guard.data(), kGuard) != 0) {
        return "the bytes around the document were written";
    }
    return {};
}

std::uint32_t UnpleasantFile::fetch(void *destination, std::uint32_t count) {
    if (kind_ == Kind::Descriptor) {
        // pread takes the offset as an argument, so core_.position alone decides where a read
        // lands. The end of the file shows as 0 bytes, and an error is delivered as 0 bytes too.
        const ssize_t got = ::pread(descriptor_, destination, count, core_.position);
        return got > 0 ? static_cast<std::uint32_t>(got) : 0;
    }
    // An unpleasant seek is not clamped, so the position may lie past the end; nothing is left
    // there.
    const std::uint32_t left = core_.position < core_.size ? core_.size - core_.position : 0;
    const std::uint32_t n = std::min(count, left);
    if (n != 0) std::memcpy(destination, core_.data + core_.position, n);
    return n;
}

std::int32_t UnpleasantFile::read(HostFile *file, void *destination, std::uint32_t count,
                                  std::uint32_t *delivered) {
    UnpleasantFile &f = checked(file);
    if (f.logging) f.log_.push_back({FileOp::Read, count});
    // Whatever is not delivered is a canary: a reader that uses it reads 0xA5s.
    auto *bytes = static_cast<std::uint8_t *>(destination);
    // The number is used up whether or not the call fails, so failRead sees 0, 1, 2 and so on
    // without gaps. A failing read overwrites the whole destination and leaves the position alone.
    if (const int call = f.readCount_++; f.failRead && f.failRead(call)) {
        std::memset(bytes, kUndeliveredByte, count);
        *delivered = f.countOnFailure;
        return f.failureStatus;
    }
    const std::uint32_t asked = f.maxRead != 0 ? std::min(count, f.maxRead) : count;
    const std::uint32_t n = f.fetch(bytes, asked);
    // With count 100, maxRead 16 and 40 bytes left, 16 bytes are delivered and the other 84 are
    // filled.
    std::memset(bytes + n, kUndeliveredByte, count - n);
    f.core_.position += n;
    // Recorded before moveAfterRead acts, so positionOnFailure is given the place where the data
    // ended, not where the host went afterwards.
    f.lastReadEnd_ = f.core_.position;
    if (n != 0 && f.moveAfterRead) f.core_.position = f.moveAfterRead(f.core_.position);
    *delivered = n;
    return 0;
}

std::int32_t UnpleasantFile::seek(HostFile *file, std::uint32_t origin, std::uint32_t offset) {
    UnpleasantFile &f = checked(file);
    if (f.logging) f.log_.push_back({FileOp::Seek, offset});
    // Any origin but 0 is refused with its own status. Such a call is logged but takes no number,
    // so failSeek does not see it.
    if (origin != 0) return 2;
    if (const int call = f.seekCount_++; f.failSeek && f.failSeek(call)) return f.failureStatus;
    f.core_.position = offset;
    return 0;
}

std::int32_t UnpleasantFile::tell(HostFile *file, std::uint32_t *position) {
    UnpleasantFile &f = checked(file);
    // The log gets the true position even when the call goes on to fail and report another one.
    if (f.logging) f.log_.push_back({FileOp::Tell, f.core_.position});
    if (const int call = f.tellCount_++; f.failTell && f.failTell(call)) {
        if (f.positionOnFailure) *position = f.positionOnFailure(f.lastReadEnd_);
        return f.failureStatus;
    }
    *position = f.core_.position;
    return 0;
}

// Counts from the log, so clearLog() starts reads(), seeks() and tells() again from 0, and calls
// made with logging off are left out. The numbers given to failRead, failSeek and failTell come
// from separate counters that keep running.
int UnpleasantFile::count(FileOp::Kind kind) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(),
                                          [kind](const FileOp &op) { return op.kind == kind; }));
}

}  // namespace qaw::test
