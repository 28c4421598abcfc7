// libFuzzer target: any byte string as a shader source for loadTextFile.
#include <cstdio>
#include <cstdlib>

#include "memfile.h"
#include "oracles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* verdict = judgeTextLoader(memoryFileWith(data, size), data, size)) {
        fprintf(stderr, "loadTextFile: %s\n", verdict);
        abort();
    }
    return 0;
}
