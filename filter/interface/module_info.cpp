/*
 * Answers the host's questions about the module by writing the value for a 16-bit selector into
 * memory the host supplies. VwGetInfo tries the table of fixed numbers first and turns to its
 * switch for answers copied from the module descriptor. That constant descriptor also feeds
 * formatName and fileTypeCode, which the open call uses to fill its record.
 */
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
    char buildTime[QAW_BUILD_TIME_SIZE];
    char buildDate[QAW_BUILD_DATE_SIZE];
    FileTypeEntry fileTypes[1];
};

constexpr ModuleDescriptor kModule = {
    __TIME__, __DATE__, {{QAW_FILE_TYPE_ID, QAW_FILE_TYPE_CODE, "Q&A Write"}}};
// Derived from the array, so the count the host is told and the loop that writes the ids stay in
// step.
constexpr std::uint16_t kFileTypeCount = sizeof kModule.fileTypes / sizeof kModule.fileTypes[0];

// Stores single bytes, low byte first, so the destination needs no alignment: 0x1234 goes out as
// 34 12.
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

namespace {

// Selectors answered with a fixed number, little-endian, of 16 or 32 bits.
struct NumericAnswer {
    std::uint16_t selector;
    // In bytes: 2 selects put16, anything else put32. A 16-bit answer leaves the bytes after it
    // untouched.
    std::uint8_t width;
    std::uint32_t value;
};

constexpr NumericAnswer kNumericAnswers[] = {
    {QAW_INFO_SAVE_DATA_SIZE, 2, QAW_SAVE_DATA_SIZE},
    {QAW_INFO_PRIVATE_SIZE, 2, QAW_PRIVATE_SIZE},
    {QAW_INFO_OPTIONS, 2, QAW_OPTIONS_NONE},
    {QAW_INFO_OLDEST_INTERFACE, 2, QAW_OLDEST_INTERFACE},
    {QAW_INFO_NEWEST_INTERFACE, 2, QAW_NEWEST_INTERFACE},
    {QAW_INFO_FILE_TYPE_COUNT, 2, kFileTypeCount},
    {QAW_INFO_SECTION_DATA_SIZE, 2, 0},
    {QAW_INFO_SPECIAL_COUNT, 2, 0},
    {QAW_INFO_BYTE_ORDER_MARK, 4, QAW_BYTE_ORDER_MARK},
    {QAW_INFO_RESERVED, 4, 0},
};

}  // namespace

extern "C" QAW_API uint32_t VwGetInfo(void *destination, uint32_t selector) {
    if (destination == nullptr) return 0;
    const auto which = static_cast<std::uint16_t>(selector & 0xFFFFu);
    for (const NumericAnswer &answer : kNumericAnswers) {
        if (answer.selector != which) continue;
        if (answer.width == 2) {
            put16(destination, static_cast<std::uint16_t>(answer.value));
        } else {
            put32(destination, answer.value);
        }
        return 1;
    }
    switch (which) {
        case QAW_INFO_FILE_TYPE_IDS: {
            auto *out = static_cast<unsigned char *>(destination);
            // The ids are packed two bytes apiece, so the destination needs twice as many bytes as
            // the file type count.
            for (const FileTypeEntry &entry : kModule.fileTypes) {
                put16(out, entry.fileTypeId);
                out += 2;
            }
            return 1;
        }
        case QAW_INFO_BUILD_DATE:
            // The whole array is copied, terminator included, so the destination must hold its
            // full size.
            std::memcpy(destination, kModule.buildDate, sizeof kModule.buildDate);
            return 1;
        case QAW_INFO_BUILD_TIME:
            std::memcpy(destination, kModule.buildTime, sizeof kModule.buildTime);
            return 1;
        default:
            // An unknown selector leaves the destination as it was.
            return 0;
    }
}
