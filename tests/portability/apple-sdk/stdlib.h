// Stand-in for the C library's <stdlib.h>: what the viewer and clang's
// <mm_malloc.h> (through <immintrin.h>) call.
#ifndef STAND_IN_STDLIB_H
#define STAND_IN_STDLIB_H

#include <stddef.h>

extern "C" {

void* malloc(size_t size);
void free(void* pointer);
[[noreturn]] void exit(int status);
}

#endif
