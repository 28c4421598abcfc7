// Stand-in for the C library's <fcntl.h>: opening without blocking and the
// descriptor flags, with macOS's values.
#ifndef STAND_IN_FCNTL_H
#define STAND_IN_FCNTL_H

#define O_RDONLY 0x0000
#define O_NONBLOCK 0x0004
#define O_CLOEXEC 0x01000000
#define F_GETFL 3
#define F_SETFL 4

extern "C" {
int open(const char* path, int flags, ...);
int fcntl(int fd, int command, ...);
}

#endif
