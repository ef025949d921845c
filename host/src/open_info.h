// The OpenInfo record, decoded from its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "qaw/filter.h"
#include "qaw/host/document.h"

namespace qaw::host {

inline std::uint32_t littleEndian32(const std::uint8_t *bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8U) |
           (static_cast<std::uint32_t>(bytes[2]) << 16U) |
           (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

inline OpenInfo parseOpenInfo(const std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> &record) {
    constexpr std::size_t kNameOffset = 8;
    constexpr std::size_t kNameSize = QAW_OPEN_INFO_SIZE - kNameOffset;
    OpenInfo info;
    info.fileType = littleEndian32(record.data());
    info.flags = littleEndian32(record.data() + 4);
    const char *name = reinterpret_cast<const char *>(record.data() + kNameOffset);
    info.name.assign(name, ::strnlen(name, kNameSize));
    return info;
}

}  // namespace qaw::host
