// A host file that passes every call on to another and adds what each read delivered to a
// Coverage: what the judge compares with the file's structure.
#pragma once

#include <cstdint>

#include "qaw/filter.h"
#include "qaw/salvage/verdict.h"

namespace qaw::salvage {

class CoveringFile {
  public:
    // Both must outlive the object.
    CoveringFile(HostFile &inner, Coverage &coverage)
        : entries_{this, &CoveringFile::read, nullptr, &CoveringFile::seek, &CoveringFile::tell},
          inner_(inner),
          coverage_(coverage) {}
    CoveringFile(const CoveringFile &) = delete;  // the module holds the object's address
    CoveringFile &operator=(const CoveringFile &) = delete;
    ~CoveringFile() = default;

    HostFile &hostFile() { return entries_; }

  private:
    static CoveringFile &owner(HostFile *file) { return *static_cast<CoveringFile *>(file->first); }

    static std::int32_t read(HostFile *file, void *destination, std::uint32_t count,
                             std::uint32_t *delivered) {
        CoveringFile &self = owner(file);
        // The host may move the file between the module's calls: ask where the read begins.
        std::uint32_t position = 0;
        const bool placed = self.inner_.tell(&self.inner_, &position) == 0;
        const std::int32_t status = self.inner_.read(&self.inner_, destination, count, delivered);
        if (status == 0 && placed) self.coverage_.add(position, *delivered);
        return status;
    }
    static std::int32_t seek(HostFile *file, std::uint32_t origin, std::uint32_t offset) {
        CoveringFile &self = owner(file);
        return self.inner_.seek(&self.inner_, origin, offset);
    }
    static std::int32_t tell(HostFile *file, std::uint32_t *position) {
        CoveringFile &self = owner(file);
        return self.inner_.tell(&self.inner_, position);
    }

    HostFile entries_;
    HostFile &inner_;
    Coverage &coverage_;
};

}  // namespace qaw::salvage
