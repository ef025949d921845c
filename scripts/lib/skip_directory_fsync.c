/* Preloaded by bench-batch.sh: fsync of a directory returns at once, so that a run shows
 * what qaw costs with only its files flushed, against the same binary flushing both. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/stat.h>

int fsync(int fd) {
    static int (*real)(int);
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return 0;
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}
