// What the judge compares with the file's structure: the bytes each of the module's reads
// delivered, added to a Coverage.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/host_file.h"
#include "qaw/salvage/verdict.h"

namespace qaw::salvage {

// Observes a host file made with qaw::HostFileAdapter.
class CoverageRecorder : public ReadObserver {
  public:
    explicit CoverageRecorder(Coverage &coverage) : coverage_(coverage) {}
    void delivered(std::uint32_t offset, std::uint32_t count) override {
        coverage_.add(offset, count);
    }

  private:
    Coverage &coverage_;
};

// Any other host file: every call passed on to it, the reads recorded.
class CoveringFile : public HostFileAdapter<CoveringFile> {
  public:
    // Both must outlive the object.
    CoveringFile(HostFile &inner, Coverage &coverage) : inner_(inner), recorder_(coverage) {
        observe(recorder_);
    }
    CoveringFile(const CoveringFile &) = delete;
    CoveringFile &operator=(const CoveringFile &) = delete;
    ~CoveringFile() = default;

    std::int32_t read(std::span<std::uint8_t> destination, std::uint32_t &delivered) {
        return inner_.read(&inner_, destination.data(),
                           static_cast<std::uint32_t>(destination.size()), &delivered);
    }
    std::int32_t seek(std::uint32_t offset) { return inner_.seek(&inner_, 0, offset); }
    std::int32_t tell(std::uint32_t &position) { return inner_.tell(&inner_, &position); }

  private:
    HostFile &inner_;
    CoverageRecorder recorder_;
};

}  // namespace qaw::salvage
