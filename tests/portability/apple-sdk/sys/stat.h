// Stand-in for the C library's <sys/stat.h>: a file's type and length, as
// macOS lays them out.
#ifndef STAND_IN_SYS_STAT_H
#define STAND_IN_SYS_STAT_H

#include <stdint.h>

struct stat {
    uint16_t st_mode;
    int64_t st_size;
};

#define S_IFMT 0170000
#define S_IFREG 0100000
#define S_ISREG(mode) (((mode)&S_IFMT) == S_IFREG)

extern "C" int fstat(int fd, struct stat* status);

#endif
