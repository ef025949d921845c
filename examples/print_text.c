/*
 * print_text: prints the text of a "Q&A Write" document, using nothing but the module's
 * public header and the dynamic loader.
 *
 *     print_text DOCUMENT [MODULE]
 *
 * MODULE is the path of libqawfilter.so; without it, $QAW_FILTER_MODULE, then the path the
 * build gave. Text bytes are written as they stand (the document's code page), one newline
 * per paragraph end. Exit status: 0 read in full, 1 usage or load error, 2 not a document,
 * 3 a damaged document (its text up to the damage is printed).
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qaw/filter.h"

#ifndef QAW_DEFAULT_MODULE
#define QAW_DEFAULT_MODULE "libqawfilter.so"
#endif

/* The module's entry points this host uses, typed as the header gives them. */
struct Filter {
    VwAllocProcFn allocProc;
    VwFreeProcFn freeProc;
    VwSetUserFn setUser;
    VwSetSoRtnFn setSoRtn;
    VwLocalUpFn localUp;
    VwLocalDownFn localDown;
    VwStreamOpenFn streamOpen;
    VwStreamSectionFn streamSection;
    VwStreamReadFn streamRead;
};

/* The host file: the module's five entries first, this host's data after them. */
struct StdioFile {
    HostFile entries;
    FILE *stream;
};

/* What the output routines reach through the two user words. */
struct Printer {
    FILE *out;
    int ended;
};

static int32_t fileRead(HostFile *file, void *destination, uint32_t count, uint32_t *delivered) {
    struct StdioFile *self = (struct StdioFile *)file;
    size_t got = fread(destination, 1, count, self->stream);
    *delivered = (uint32_t)got;
    return ferror(self->stream) ? 1 : 0;
}

static int32_t fileSeek(HostFile *file, uint32_t origin, uint32_t offset) {
    struct StdioFile *self = (struct StdioFile *)file;
    (void)origin; /* always 0: from the start of the file */
    return fseek(self->stream, (long)offset, SEEK_SET) == 0 ? 0 : 1;
}

static int32_t fileTell(HostFile *file, uint32_t *position) {
    struct StdioFile *self = (struct StdioFile *)file;
    long here = ftell(self->stream);
    if (here < 0) return 1;
    *position = (uint32_t)here;
    return 0;
}

/* A 64-bit pointer does not fit one user word: it travels as two halves. */
static struct Printer *printerOf(uint32_t user1, uint32_t user2) {
    uint64_t bits = ((uint64_t)user2 << 32) | user1;
    return (struct Printer *)(uintptr_t)bits; /* NOLINT(performance-no-int-to-ptr) */
}

static void onCharacter(uint16_t character, uint32_t user1, uint32_t user2) {
    putc((int)(character & 0xFF), printerOf(user1, user2)->out);
}

static int32_t onBreak(uint32_t a, uint32_t b, uint32_t user1, uint32_t user2) {
    struct Printer *printer = printerOf(user1, user2);
    (void)b;
    if (a == QAW_BREAK_PARAGRAPH) putc('\n', printer->out);
    if (a == QAW_BREAK_END) printer->ended = 1;
    return 0; /* go on */
}

static int resolve(void *library, const char *name, void *target, size_t size) {
    void *address = dlsym(library, name);
    if (address == NULL) {
        fprintf(stderr, "print_text: the module lacks %s\n", name);
        return 0;
    }
    /* POSIX guarantees that a function's address survives the round trip through void *. */
    memcpy(target, &address, size);
    return 1;
}

/* This host stays one file and uses nine of the names, so it names them here rather than
 * walk the header's QAW_MODULE_EXPORTS list; each name is written once, as the entry point's
 * identifier. */
#define RESOLVE(library, name, field) resolve(library, #name, &(field), sizeof(field))

static int loadFilter(void *library, struct Filter *filter) {
    return RESOLVE(library, VwAllocProc, filter->allocProc) &&
           RESOLVE(library, VwFreeProc, filter->freeProc) &&
           RESOLVE(library, VwSetUser, filter->setUser) &&
           RESOLVE(library, VwSetSoRtn, filter->setSoRtn) &&
           RESOLVE(library, VwLocalUp, filter->localUp) &&
           RESOLVE(library, VwLocalDown, filter->localDown) &&
           RESOLVE(library, VwStreamOpen, filter->streamOpen) &&
           RESOLVE(library, VwStreamSection, filter->streamSection) &&
           RESOLVE(library, VwStreamRead, filter->streamRead);
}

/* Replays the whole document into printer; returns the exit status. */
static int printDocument(const struct Filter *filter, HostFile *file, struct Printer *printer) {
    ProcBlock *proc = filter->allocProc();
    StreamBlock *stream = NULL;
    HostFile *back = NULL;
    uint64_t context = (uint64_t)(uintptr_t)printer;
    int status = 0;

    if (proc == NULL) return 1;
    filter->localUp(file, &stream, proc); /* resets every routine slot */
    if (stream == NULL) {
        filter->freeProc(proc);
        return 1;
    }
    filter->setUser((uint32_t)context, (uint32_t)(context >> 32), proc);
    filter->setSoRtn(QAW_ROUTINE_CHARACTER, (VwRoutine)onCharacter, proc);
    filter->setSoRtn(QAW_ROUTINE_BREAK, (VwRoutine)onBreak, proc);

    if (filter->streamOpen(stream, 0, 0, NULL, proc) != QAW_STATUS_OK) {
        status = 2;
    } else {
        filter->streamSection(stream, proc);
        /* Nothing answers stop, so one call replays everything, unless the data is damaged. */
        if (filter->streamRead(stream, proc) != QAW_STATUS_OK || !printer->ended) status = 3;
    }
    filter->localDown(stream, &back);
    filter->freeProc(proc);
    return status;
}

int main(int argc, char **argv) {
    const char *modulePath = QAW_DEFAULT_MODULE;
    const char *fromEnvironment = getenv("QAW_FILTER_MODULE");
    struct Filter filter;
    struct StdioFile file;
    struct Printer printer;
    void *library;
    int status;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: print_text DOCUMENT [MODULE]\n");
        return 1;
    }
    if (argc == 3) {
        modulePath = argv[2];
    } else if (fromEnvironment != NULL && fromEnvironment[0] != '\0') {
        modulePath = fromEnvironment;
    }

    library = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "print_text: %s\n", dlerror());
        return 1;
    }
    if (!loadFilter(library, &filter)) {
        dlclose(library);
        return 1;
    }

    file.stream = fopen(argv[1], "rb");
    if (file.stream == NULL) {
        perror(argv[1]);
        dlclose(library);
        return 1;
    }
    file.entries.first = NULL;
    file.entries.read = fileRead;
    file.entries.third = NULL;
    file.entries.seek = fileSeek;
    file.entries.tell = fileTell;
    printer.out = stdout;
    printer.ended = 0;

    status = printDocument(&filter, &file.entries, &printer);
    if (status == 2) fprintf(stderr, "print_text: %s: not a Q&A Write document\n", argv[1]);
    if (status == 3) fprintf(stderr, "print_text: %s: damaged document\n", argv[1]);
    fclose(file.stream);
    dlclose(library);
    if (fflush(stdout) != 0 && status == 0) status = 1;
    return status;
}
