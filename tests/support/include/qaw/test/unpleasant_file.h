// The host file every test, fuzzer and benchmark reads documents through: over memory or over
// a file, plain or deliberately unpleasant.
//
// Plain (UnpleasantFile::plain) is the barest host a module can meet: a read copies and clamps,
// nothing more, so a benchmark over it measures the module and not its host file.
//
// Unpleasant (every other constructor) logs each call and, on demand, shortens reads, fails a
// read, seek or tell (a failing read or tell still reports a chosen value, which the module must
// not trust), and moves the file after each read, as a host whose output routine uses the file
// would. Canaries surround every buffer: the copy of the document, the host file object's own
// words, and the undelivered part of each destination; intact() says whether they survived.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct FileOp {
    enum Kind : std::uint8_t { Read, Seek, Tell } kind;
    std::uint32_t value;  // read: bytes asked; seek: target; tell: position the file stood at
    friend bool operator==(const FileOp &, const FileOp &) = default;
};

// What fills the bytes of a destination the read did not deliver.
inline constexpr std::uint8_t kUndeliveredByte = 0xA5;

class UnpleasantFile {
  public:
    // Plain, over bytes the caller keeps alive: memcpy and clamp, no log, no canaries.
    static UnpleasantFile plain(std::span<const std::uint8_t> bytes) {
        return UnpleasantFile(bytes, Kind::Plain);
    }
    // Unpleasant, over its own canary-guarded copy of the bytes.
    explicit UnpleasantFile(std::span<const std::uint8_t> bytes = {})
        : UnpleasantFile(bytes, Kind::Memory) {}
    // Unpleasant, reading the file at path through a descriptor on every read.
    static UnpleasantFile overFile(const std::filesystem::path &path) {
        return UnpleasantFile(path);
    }

    ~UnpleasantFile();
    UnpleasantFile(const UnpleasantFile &) = delete;
    UnpleasantFile &operator=(const UnpleasantFile &) = delete;

    HostFile *hostFile() { return &core_.entries; }

    // Replaces the bytes (memory files).
    void setData(std::span<const std::uint8_t> bytes);
    std::uint32_t size() const { return core_.size; }
    std::uint32_t position() const { return core_.position; }
    // The host using the file; a plain file stops at its end, as its seek does.
    void moveTo(std::uint32_t position) {
        core_.position = kind_ == Kind::Plain && position > core_.size ? core_.size : position;
    }

    const std::vector<FileOp> &log() const { return log_; }
    void clearLog() { log_.clear(); }
    int reads() const { return count(FileOp::Read); }
    int seeks() const { return count(FileOp::Seek); }
    int tells() const { return count(FileOp::Tell); }

    // Whether every canary is as it was; damage() names the first one that is not.
    bool intact() const { return damage().empty(); }
    std::string damage() const;

    // Behaviours of the unpleasant file (a plain file ignores them).
    // Whether calls are logged (a fuzzer saves the allocations).
    bool logging = true;
    // Largest count a read delivers (short reads); 0 means as asked.
    std::uint32_t maxRead = 0;
    // Fail the call of that kind by its number (0-based); a failure returns failureStatus.
    std::function<bool(int)> failRead;
    std::function<bool(int)> failSeek;
    std::function<bool(int)> failTell;
    std::int32_t failureStatus = 1;
    // What a failing read writes as its count.
    std::uint32_t countOnFailure = 0;
    // What a failing tell writes as the position, given where the last read left the file;
    // empty: it writes nothing.
    std::function<std::uint32_t(std::uint32_t)> positionOnFailure;
    // After each read that delivered bytes, where the host leaves the file (given the position
    // the read left); empty: where the read left it.
    std::function<std::uint32_t(std::uint32_t)> moveAfterRead;

  private:
    enum class Kind : std::uint8_t { Plain, Memory, Descriptor };
    UnpleasantFile(std::span<const std::uint8_t> bytes, Kind kind);
    explicit UnpleasantFile(const std::filesystem::path &path);
    void install(Kind kind);

    // The plain read works on these fields alone, laid out as the bare host's.
    struct Core {
        HostFile entries;
        const std::uint8_t *data;
        std::uint32_t size;
        std::uint32_t position;
        UnpleasantFile *owner;
        std::uint64_t canary;
    };

    static std::int32_t plainRead(HostFile *file, void *destination, std::uint32_t count,
                                  std::uint32_t *delivered);
    static std::int32_t plainSeek(HostFile *file, std::uint32_t origin, std::uint32_t offset);
    static std::int32_t plainTell(HostFile *file, std::uint32_t *position);
    static std::int32_t read(HostFile *file, void *destination, std::uint32_t count,
                             std::uint32_t *delivered);
    static std::int32_t seek(HostFile *file, std::uint32_t origin, std::uint32_t offset);
    static std::int32_t tell(HostFile *file, std::uint32_t *position);
    static UnpleasantFile &checked(HostFile *file);

    bool wordsIntact() const;
    std::uint32_t fetch(void *destination, std::uint32_t count);
    int count(FileOp::Kind kind) const;

    Core core_;
    Kind kind_;
    int descriptor_ = -1;
    std::vector<std::uint8_t> guarded_;  // canary, the bytes, canary
    std::vector<FileOp> log_;
    std::uint32_t lastReadEnd_ = 0;
    int readCount_ = 0, seekCount_ = 0, tellCount_ = 0;
    std::string damage_;  // what the first call that found the object's words changed saw
};

}  // namespace qaw::test
