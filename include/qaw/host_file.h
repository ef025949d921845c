/*
 * The host file's entries made once for C++ hosts. A class derives from
 * qaw::HostFileAdapter<Itself> and defines, as public members,
 *     std::int32_t read(std::span<std::uint8_t> destination, std::uint32_t &delivered);
 *     std::int32_t seek(std::uint32_t offset);
 *     std::int32_t tell(std::uint32_t &position);
 * (status 0 success, anything else failure); the adapter fills the HostFile the module is
 * given with trampolines of the header's exact forms, finds the object again through `first`,
 * and tells its observers of every read: a batch's progress, the bytes the judge compares
 * with the file's structure. Header-only, with no library to link, so that the host kit, the
 * tools, salvage and the viewer's WebAssembly host share it. It needs C++20 (std::span); a C
 * host, which fills its HostFile itself, or an older C++ finds nothing here.
 */
#ifndef QAW_HOST_FILE_H
#define QAW_HOST_FILE_H

#if defined(__cplusplus) && __cplusplus >= 202002L

#include <cstdint>
#include <span>
#include <vector>

#include "qaw/filter.h"

namespace qaw {

// Told of the module's reads of one host file.
class ReadObserver {
  public:
    ReadObserver() = default;
    ReadObserver(const ReadObserver &) = default;
    ReadObserver &operator=(const ReadObserver &) = default;
    virtual ~ReadObserver() = default;

    // Asked before each read; false fails it (status 1, nothing delivered), as a host does
    // that has given the file up.
    virtual bool admit() { return true; }
    // After each read that succeeded: count bytes delivered from offset. Reads from a place
    // the adapter cannot know (after a failed call) are not told.
    virtual void delivered(std::uint32_t offset, std::uint32_t count) = 0;
};

template <class File>
class HostFileAdapter {
  public:
    HostFileAdapter(const HostFileAdapter &) = delete;  // the module holds the object's address
    HostFileAdapter &operator=(const HostFileAdapter &) = delete;

    // What the module is given: the five entries, `first` leading back to this object.
    HostFile &hostFile() { return entries_; }
    // Observers are told in the order they were added; each must outlive the file's reads.
    void observe(ReadObserver &observer) { observers_.push_back(&observer); }

  protected:
    HostFileAdapter() = default;
    ~HostFileAdapter() = default;

  private:
    static HostFileAdapter &adapter(HostFile *file) {
        return *static_cast<HostFileAdapter *>(file->first);
    }
    File &file() { return static_cast<File &>(*this); }

    // No exception may pass through the module: a throwing member answers failure.
    template <class Call>
    static std::int32_t guarded(Call call) noexcept {
#if defined(__cpp_exceptions)
        try {
            return call();
        } catch (...) {
            return 1;
        }
#else
        return call();
#endif
    }

    static std::int32_t readEntry(HostFile *hostFile, void *destination, std::uint32_t count,
                                  std::uint32_t *delivered) noexcept {
        HostFileAdapter &self = adapter(hostFile);
        *delivered = 0;
        for (ReadObserver *observer : self.observers_) {
            if (!observer->admit()) return 1;
        }
        const std::span<std::uint8_t> bytes(static_cast<std::uint8_t *>(destination), count);
        const std::int32_t status = guarded([&] { return self.file().read(bytes, *delivered); });
        if (status != 0) {
            self.placed_ = false;  // a failed read may have moved the file by any amount
            return status;
        }
        if (self.placed_) {
            for (ReadObserver *observer : self.observers_) {
                observer->delivered(self.position_, *delivered);
            }
        }
        self.position_ += *delivered;
        return 0;
    }
    static std::int32_t seekEntry(HostFile *hostFile, std::uint32_t /*origin*/,
                                  std::uint32_t offset) noexcept {
        HostFileAdapter &self = adapter(hostFile);
        const std::int32_t status = guarded([&] { return self.file().seek(offset); });
        self.placed_ = status == 0;
        if (status == 0) self.position_ = offset;
        return status;
    }
    static std::int32_t tellEntry(HostFile *hostFile, std::uint32_t *position) noexcept {
        HostFileAdapter &self = adapter(hostFile);
        std::uint32_t here = 0;
        const std::int32_t status = guarded([&] { return self.file().tell(here); });
        if (status != 0) {
            self.placed_ = false;
            return status;
        }
        // The host may have moved the file between the module's calls; the module asks before
        // every load, so the place observers are told follows the file.
        self.position_ = here;
        self.placed_ = true;
        *position = here;
        return 0;
    }

    HostFile entries_{this, &readEntry, nullptr, &seekEntry, &tellEntry};
    std::vector<ReadObserver *> observers_;
    std::uint32_t position_ = 0;
    bool placed_ = false;  // position_ is where the file stands
};

}  // namespace qaw

#endif /* C++20 */
#endif
