// Stand-in for the C library's <unistd.h>: the one call the viewer makes.
#ifndef STAND_IN_UNISTD_H
#define STAND_IN_UNISTD_H

extern "C" int close(int fd);

#endif
