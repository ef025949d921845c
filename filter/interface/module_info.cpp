#include <cstdint>
#include <cstring>

#include "qaw/filter.h"

namespace {

struct FileTypeEntry {
    std::uint16_t fileTypeId;
    std::uint8_t fileTypeCode;
    const char *formatName;
};

// The build stamp comes from the compiler, which honours SOURCE_DATE_EPOCH.
struct ModuleDescriptor {
    char buildTime[9];
    char buildDate[12];
    FileTypeEntry fileTypes[1];
};

constexpr ModuleDescriptor kModule = {
    __TIME__, __DATE__, {{QAW_FILE_TYPE_ID, QAW_FILE_TYPE_CODE, "Q&A Write"}}};
constexpr std::uint16_t kFileTypeCount = sizeof kModule.fileTypes / sizeof kModule.fileTypes[0];

void put16(void *destination, std::uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    std::memcpy(destination, bytes, sizeof bytes);
}

void put32(void *destination, std::uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
        static_cast<unsigned char>((value >> 16) & 0xFF), static_cast<unsigned char>(value >> 24)};
    std::memcpy(destination, bytes, sizeof bytes);
}

}  // namespace

namespace qaw {

// The module's one file type, shared with the open record.
const char *formatName() {
    return kModule.fileTypes[0].formatName;
}
std::uint8_t fileTypeCode() {
    return kModule.fileTypes[0].fileTypeCode;
}

}  // namespace qaw

extern "C" QAW_API uint32_t VwGetInfo(void *destination, uint32_t selector) {
    switch (static_cast<std::uint16_t>(selector & 0xFFFFu)) {
        case QAW_INFO_SAVE_DATA_SIZE:
            put16(destination, QAW_SAVE_DATA_SIZE);
            return 1;
        case QAW_INFO_PRIVATE_SIZE:
            put16(destination, 660);
            return 1;
        case QAW_INFO_CONSTANT_3:
            put16(destination, 0);
            return 1;
        case QAW_INFO_CONSTANT_4:
            put16(destination, 400);
            return 1;
        case QAW_INFO_CONSTANT_5:
            put16(destination, 440);
            return 1;
        case QAW_INFO_FILE_TYPE_COUNT:
            put16(destination, kFileTypeCount);
            return 1;
        case QAW_INFO_FILE_TYPE_IDS: {
            auto *out = static_cast<unsigned char *>(destination);
            for (const FileTypeEntry &entry : kModule.fileTypes) {
                put16(out, entry.fileTypeId);
                out += 2;
            }
            return 1;
        }
        case QAW_INFO_BUILD_DATE:
            std::memcpy(destination, kModule.buildDate, sizeof kModule.buildDate);
            return 1;
        case QAW_INFO_BUILD_TIME:
            std::memcpy(destination, kModule.buildTime, sizeof kModule.buildTime);
            return 1;
        case QAW_INFO_CONSTANT_10:
            put16(destination, 0);
            return 1;
        case QAW_INFO_CONSTANT_11:
            put16(destination, 0);
            return 1;
        case QAW_INFO_CONSTANT_12:
            put32(destination, 0x12345678u);
            return 1;
        case QAW_INFO_CONSTANT_13:
            put32(destination, 0);
            return 1;
        default:
            return 0;
    }
}
