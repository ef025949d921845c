/*
 * Serves a host file's reads, seeks and tells from a byte vector, through the function pointers in
 * its HostFile table. Each static thunk finds its object through the owner pointer stored behind
 * that table, and all three share one position. A call is logged before its failure hook is asked,
 * so failed calls appear in the log too.
 */
#include "fake_host_file.h"

#include <algorithm>
#include <cstring>

namespace qaw::test {

FakeHostFile::FakeHostFile(std::vector<std::uint8_t> data) : data_(std::move(data)) {
    entries_.file.first = reinterpret_cast<void *>(0x5EED0001);  // must never be touched
    entries_.file.read = &readThunk;
    entries_.file.third = reinterpret_cast<void *>(0x5EED0003);
    entries_.file.seek = &seekThunk;
    entries_.file.tell = &tellThunk;
    // This is a raw address, so a copied or moved object would still send its calls to the
    // original.
    entries_.owner = this;
}

FakeHostFile *FakeHostFile::self(HostFile *file) {
    // The cast relies on `file` being the first member of Entries, which gives both the same
    // address.
    return reinterpret_cast<Entries *>(file)->owner;
}

int FakeHostFile::reads() const {
    return static_cast<int>(std::count_if(
        log_.begin(), log_.end(), [](const FileOp &op) { return op.kind == FileOp::Read; }));
}

int FakeHostFile::seeks() const {
    return static_cast<int>(std::count_if(
        log_.begin(), log_.end(), [](const FileOp &op) { return op.kind == FileOp::Seek; }));
}

std::int32_t FakeHostFile::readThunk(HostFile *file, void *destination, std::uint32_t count,
                                     std::uint32_t *delivered) {
    FakeHostFile *f = self(file);
    f->log_.push_back({FileOp::Read, count});
    const int index = f->readCount_++;
    // A failed read leaves the position and the destination as they were.
    if (f->failRead && f->failRead(index)) {
        *delivered = f->countOnFailure;
        return 1;
    }
    // The position may lie past the end. With 10 bytes and position 12, a plain subtraction would
    // wrap to a huge count.
    std::uint32_t available = f->position_ < f->data_.size()
                                  ? static_cast<std::uint32_t>(f->data_.size() - f->position_)
                                  : 0;
    std::uint32_t n = std::min(count, available);
    if (f->maxRead != 0) n = std::min(n, f->maxRead);
    // Canary: bytes past what is delivered must never be used.
    std::memset(destination, 0xA5, count);
    if (n != 0) std::memcpy(destination, f->data_.data() + f->position_, n);
    f->position_ += n;
    *delivered = n;
    return 0;
}

std::int32_t FakeHostFile::seekThunk(HostFile *file, std::uint32_t origin, std::uint32_t offset) {
    FakeHostFile *f = self(file);
    f->log_.push_back({FileOp::Seek, offset});
    // A refused origin is logged but takes no index, so failSeek numbers only seeks from the
    // start.
    if (origin != 0) return 2;
    const int index = f->seekCount_++;
    if (f->failSeek && f->failSeek(index)) return 1;
    f->position_ = offset;
    return 0;
}

std::int32_t FakeHostFile::tellThunk(HostFile *file, std::uint32_t *position) {
    FakeHostFile *f = self(file);
    f->log_.push_back({FileOp::Tell, f->position_});
    const int index = f->tellCount_++;
    if (f->failTell && f->failTell(index)) return 1;
    *position = f->position_;
    return 0;
}

}  // namespace qaw::test
