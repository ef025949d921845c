// What the judge compares with the file's structure: the bytes each of the module's reads
// delivered, added to a Coverage; and a read so recorded, as the judge and the weighing take it.
#pragma once

#include <cstdint>
#include <span>

#include "qaw/host_file.h"
#include "qaw/salvage/verdict.h"
#include "qaw/salvage/weigh.h"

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

// The module's read of a file to its end: what it took (a CoverageRecorder's), how it ended,
// the characters it yielded.
struct RecordedRead {
    Coverage coverage;
    ReadEnd end = ReadEnd::Refused;
    std::uint64_t characters = 0;

    ModuleRead read() const { return {end, &coverage}; }
    Yield yield() const { return {read(), characters}; }
};

}  // namespace qaw::salvage
