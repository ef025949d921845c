// The OpenInfo record, decoded from its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qaw/filter.h"
#include "qaw/host/document.h"
#include "qaw/host_records.h"

namespace qaw::host {

inline OpenInfo parseOpenInfo(const std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> &record) {
    OpenInfo info;
    info.fileType = qawOpenInfoFileType(record.data());
    info.flags = qawOpenInfoVersion(record.data());
    // The name is taken by its recorded length, not up to a terminating zero, so a length of 0
    // gives an empty name, which probeFormatName() tests for.
    info.name.assign(reinterpret_cast<const char *>(record.data() + QAW_OPEN_INFO_NAME),
                     qawOpenInfoNameLength(record.data()));
    return info;
}

}  // namespace qaw::host
