/* The public file layout's and host records' functions as a C translation unit gives them. */
#ifndef LAYOUT_IN_C_H
#define LAYOUT_IN_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int layoutInCBeginsAsDocument(const unsigned char *head, size_t length);
uint32_t layoutInCStart(const unsigned char *header);
uint32_t layoutInCEntryAt(uint32_t record);
uint16_t layoutInCRead16(const unsigned char *at);
uint32_t layoutInCRead32(const unsigned char *at);
int16_t layoutInCScaled(int16_t raw, int16_t scale);
void layoutInCSetResumePosition(unsigned char *save, uint32_t position);
size_t layoutInCOpenInfoNameLength(const unsigned char *info);

#ifdef __cplusplus
}
#endif

#endif /* LAYOUT_IN_C_H */
