// libFuzzer target: any byte string as "tex0.tga" for LoadTGAImage.
#include <cstdio>
#include <cstdlib>

#include "memfile.h"
#include "oracles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const char* verdict = judgeTgaReader(memoryFileWith(data, size), data, size)) {
        fprintf(stderr, "LoadTGAImage: %s\n", verdict);
        abort();
    }
    return 0;
}
