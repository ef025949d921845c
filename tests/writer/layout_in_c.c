/* The public file layout and host records compiled as C99: what C hosts get from them, for
 * the C++ test to compare with its own reading. */
#include "layout_in_c.h"

#include "qaw/file_layout.h"
#include "qaw/host_records.h"

int layoutInCBeginsAsDocument(const unsigned char *head, size_t length) {
    return qawBeginsAsDocument(head, length);
}

uint32_t layoutInCStart(const unsigned char *header) {
    return qawLayoutStart(header);
}

uint32_t layoutInCEntryAt(uint32_t record) {
    return qawIndexEntryAt(record);
}

uint16_t layoutInCRead16(const unsigned char *at) {
    return qawRead16(at);
}

uint32_t layoutInCRead32(const unsigned char *at) {
    return qawRead32(at);
}

int16_t layoutInCScaled(int16_t raw, int16_t scale) {
    return qawScaledColumns(raw, scale);
}

void layoutInCSetResumePosition(unsigned char *save, uint32_t position) {
    qawSetResumePosition(save, position);
}

size_t layoutInCOpenInfoNameLength(const unsigned char *info) {
    return qawOpenInfoNameLength(info);
}
