// A deliberately unpleasant host file over memory: it logs every read, seek and tell, and can
// fail or shorten any of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct FileOp {
    enum Kind : std::uint8_t { Read, Seek, Tell } kind;
    std::uint32_t value;  // read: bytes asked; seek: target; tell: position reported
    friend bool operator==(const FileOp &, const FileOp &) = default;
};

class FakeHostFile {
  public:
    explicit FakeHostFile(std::vector<std::uint8_t> data = {});

    HostFile *hostFile() { return &entries_.file; }

    std::vector<std::uint8_t> &data() { return data_; }
    std::uint32_t position() const { return position_; }
    void moveTo(std::uint32_t position) { position_ = position; }  // the host using the file
    const std::vector<FileOp> &log() const { return log_; }
    void clearLog() { log_.clear(); }
    int reads() const;
    int seeks() const;

    // Hooks by the number of the call of that kind (0-based); return true to fail it.
    std::function<bool(int)> failRead;
    std::function<bool(int)> failSeek;
    std::function<bool(int)> failTell;
    // Largest count a read delivers (short reads); 0 means as asked.
    std::uint32_t maxRead = 0;
    // When set, a failing read still reports this count (the reader must not trust it).
    std::uint32_t countOnFailure = 0;

  private:
    static std::int32_t readThunk(HostFile *file, void *destination, std::uint32_t count,
                                  std::uint32_t *delivered);
    static std::int32_t seekThunk(HostFile *file, std::uint32_t origin, std::uint32_t offset);
    static std::int32_t tellThunk(HostFile *file, std::uint32_t *position);
    static FakeHostFile *self(HostFile *file);

    struct Entries {
        HostFile file;
        FakeHostFile *owner;  // the host's own data after the five entries
    } entries_;
    std::vector<std::uint8_t> data_;
    std::uint32_t position_ = 0;
    std::vector<FileOp> log_;
    int readCount_ = 0, seekCount_ = 0, tellCount_ = 0;
};

}  // namespace qaw::test
