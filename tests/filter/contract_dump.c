/* Prints what a host relies on beyond the ABI's types, as the module answers it: every
 * VwGetInfo answer (its bytes, or the shape of the build stamp, which changes with every
 * build), and the layout of the save record after a stop in a real document. The lines are
 * compared with the released module's (packaging/abi/libqawfilter.contract).
 * Usage: contract_dump MODULE DOCUMENT */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "qaw/filter.h"

#define QAW_DECLARE(name) static name##Fn name##Ptr;
QAW_MODULE_EXPORTS(QAW_DECLARE)

enum { kCanary = 0xA5, kRoom = 64 };

static int resolve(void *module) {
#define QAW_RESOLVE(name)                                         \
    *(void **)&name##Ptr = dlsym(module, #name);                  \
    if (name##Ptr == NULL) {                                      \
        fprintf(stderr, "contract_dump: %s is missing\n", #name); \
        return -1;                                                \
    }
    QAW_MODULE_EXPORTS(QAW_RESOLVE)
    return 0;
}

/* How many bytes a call writes: the furthest byte changed under either of two fillings. */
static size_t writtenBy(uint32_t selector, unsigned char *answer, uint32_t *result) {
    unsigned char first[kRoom];
    unsigned char second[kRoom];
    memset(first, kCanary, sizeof first);
    memset(second, (unsigned char)~kCanary, sizeof second);
    *result = VwGetInfoPtr(first, selector);
    (void)VwGetInfoPtr(second, selector);
    size_t size = 0;
    for (size_t i = 0; i < kRoom; ++i) {
        if (first[i] != kCanary || second[i] != (unsigned char)~kCanary) size = i + 1;
    }
    memcpy(answer, first, size);
    return size;
}

static int stampShaped(const unsigned char *bytes, size_t size, const char *shape) {
    if (size != strlen(shape) + 1 || bytes[size - 1] != 0) return 0;
    for (size_t i = 0; shape[i] != 0; ++i) {
        const unsigned char c = bytes[i];
        const int digit = c >= '0' && c <= '9';
        if (shape[i] == '9'   ? !(digit || (c == ' ' && i == 4))
            : shape[i] == 'A' ? digit
                              : c != (unsigned char)shape[i])
            return 0;
    }
    return 1;
}

static void dumpInfo(void) {
    for (uint32_t selector = 0; selector <= QAW_INFO_RESERVED + 1; ++selector) {
        unsigned char answer[kRoom];
        uint32_t result = 0;
        const size_t size = writtenBy(selector, answer, &result);
        printf("info %u: returns %u, writes %zu bytes", (unsigned)selector, (unsigned)result, size);
        if (selector == QAW_INFO_BUILD_DATE) {
            printf(", \"Mmm dd yyyy\": %s\n",
                   stampShaped(answer, size, "AAA 99 9999") ? "yes" : "no");
        } else if (selector == QAW_INFO_BUILD_TIME) {
            printf(", \"hh:mm:ss\": %s\n", stampShaped(answer, size, "99:99:99") ? "yes" : "no");
        } else {
            for (size_t i = 0; i < size; ++i) printf(" %02x", answer[i]);
            printf("\n");
        }
    }
}

static int32_t fileRead(HostFile *file, void *destination, uint32_t count, uint32_t *delivered) {
    *delivered = (uint32_t)fread(destination, 1, count, (FILE *)file->first);
    return ferror((FILE *)file->first) ? 1 : 0;
}
static int32_t fileSeek(HostFile *file, uint32_t origin, uint32_t offset) {
    (void)origin;
    return fseek((FILE *)file->first, (long)offset, SEEK_SET) == 0 ? 0 : 1;
}
static int32_t fileTell(HostFile *file, uint32_t *position) {
    const long at = ftell((FILE *)file->first);
    *position = (uint32_t)at;
    return at < 0 ? 1 : 0;
}
static int32_t stopAtParagraph(uint32_t a, uint32_t b, uint32_t user1, uint32_t user2) {
    (void)a, (void)b, (void)user1, (void)user2;
    return QAW_BREAK_ANSWER_STOP;
}

/* The save record after the first stop: its size, the resume position at its offset, and
 * the state block beginning with it. */
static int dumpSaveRecord(const char *path) {
    FILE *document = fopen(path, "rb");
    if (document == NULL) {
        perror(path);
        return -1;
    }
    HostFile file = {document, fileRead, NULL, fileSeek, fileTell};
    ProcBlock *proc = VwAllocProcPtr();
    StreamBlock *stream = NULL;
    VwLocalUpPtr(&file, &stream, proc);
    VwSetSoRtnPtr(QAW_ROUTINE_BREAK, (VwRoutine)stopAtParagraph, proc);
    int failed = stream == NULL || VwStreamOpenPtr(stream, 0, 0, NULL, proc) != 0 ||
                 VwStreamSectionPtr(stream, proc) != 0 || VwStreamReadPtr(stream, proc) != 0;
    uint32_t position = 0;
    failed = failed || VwStreamTellPtr(stream, &position) != 0;
    if (!failed) {
        unsigned char save[kRoom];
        memset(save, kCanary, sizeof save);
        VwGetDataPtr(save, proc);
        size_t size = 0;
        for (size_t i = 0; i < kRoom; ++i) {
            if (save[i] != kCanary) size = i + 1;
        }
        printf("save record: VwGetData writes at most %zu bytes\n", size);
        printf("save record: the state block begins with it: %s\n",
               memcmp(proc, save, QAW_SAVE_DATA_SIZE) == 0 ? "yes" : "no");
        /* The host puts the position it was told at the resume offset; the module goes back
         * there and reads on. */
        for (int i = 0; i < 4; ++i) {
            save[QAW_SAVE_RESUME_POSITION + i] = (unsigned char)(position >> (8 * i));
        }
        VwSetDataPtr(save, proc);
        const int seek = VwStreamSeekPtr(stream, proc);
        const int read = seek == 0 ? VwStreamReadPtr(stream, proc) : -1;
        printf(
            "save record: with VwStreamTell's position at bytes %d to %d, little-endian, "
            "VwStreamSeek gives %d and VwStreamRead %d\n",
            QAW_SAVE_RESUME_POSITION, QAW_SAVE_RESUME_POSITION + 3, seek, read);
    }
    HostFile *back = NULL;
    VwLocalDownPtr(stream, &back);
    VwFreeProcPtr(proc);
    fclose(document);
    if (failed) fprintf(stderr, "contract_dump: %s does not read to a paragraph end\n", path);
    return failed ? -1 : 0;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: contract_dump MODULE DOCUMENT\n");
        return 2;
    }
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "contract_dump: %s\n", dlerror());
        return 1;
    }
    if (resolve(module) != 0) return 1;
    dumpInfo();
    const int status = dumpSaveRecord(argv[2]);
    dlclose(module);
    return status == 0 ? 0 : 1;
}
