// Opening the viewer's run-time files for reading.
#pragma once

#include <cstdio>

// Opens `path` for binary reading only if it is a regular file, and reports
// its length in bytes. Directories, FIFOs and devices are refused without
// blocking (a FIFO with no writer would otherwise hang the open), as is
// anything that cannot be opened. Returns null on refusal.
FILE* openRegularFile(const char* path, long long* length);
