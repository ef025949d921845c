/*
 * The two records a host holds for the module: the save record it keeps to come back to a
 * place, and the open-info record VwStreamOpen fills.
 *
 * A place is the save record (QAW_SAVE_DATA_SIZE bytes from VwGetData) and the position
 * (from VwStreamTell), both taken right after a VwStreamRead returned. To go back, the
 * position goes into the save record's resume field, qawSetResumePosition, before VwSetData
 * and VwStreamSeek (see RESUMING in qaw/filter.h).
 *
 * Neither record needs alignment: every field is read and written byte by byte, multi-byte
 * numbers little-endian. Plain constants and static inline functions: usable from C99 and
 * C++ alike, with no module to link.
 */
#ifndef QAW_HOST_RECORDS_H
#define QAW_HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "qaw/file_layout.h"
#include "qaw/filter.h"

/* Byte offsets in the open-info record (QAW_OPEN_INFO_SIZE bytes). */
enum QawOpenInfoField {
    QAW_OPEN_INFO_FILE_TYPE = 0, /* u32: QAW_FILE_TYPE_CODE */
    QAW_OPEN_INFO_VERSION = 4,   /* u32: QAW_FILE_TYPE_VERSION */
    QAW_OPEN_INFO_NAME = 8,      /* the format name, "Q&A Write", and its terminating zero */
    QAW_OPEN_INFO_NAME_SIZE = QAW_OPEN_INFO_SIZE - QAW_OPEN_INFO_NAME
};

/* Stores value at `at`, least significant byte first. */
static inline void qawStore32(unsigned char *at, uint32_t value) {
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
    at[2] = (unsigned char)(value >> 16);
    at[3] = (unsigned char)(value >> 24);
}

/* The resume field of a save record: where VwStreamSeek goes back to. */
static inline uint32_t qawResumePosition(const unsigned char *save) {
    return qawRead32(save + QAW_SAVE_RESUME_POSITION);
}

static inline void qawSetResumePosition(unsigned char *save, uint32_t position) {
    qawStore32(save + QAW_SAVE_RESUME_POSITION, position);
}

/* The open-info record's fields. The name's length is counted within the record: a name
 * with no terminating zero ends with the record, at QAW_OPEN_INFO_NAME_SIZE characters. */
static inline uint32_t qawOpenInfoFileType(const unsigned char *info) {
    return qawRead32(info + QAW_OPEN_INFO_FILE_TYPE);
}

static inline uint32_t qawOpenInfoVersion(const unsigned char *info) {
    return qawRead32(info + QAW_OPEN_INFO_VERSION);
}

static inline size_t qawOpenInfoNameLength(const unsigned char *info) {
    size_t length = 0;
    while (length < QAW_OPEN_INFO_NAME_SIZE && info[QAW_OPEN_INFO_NAME + length] != 0) ++length;
    return length;
}

#endif /* QAW_HOST_RECORDS_H */
