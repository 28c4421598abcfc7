// Preloaded into the viewer by the start-up table of the black-box tests
// (tests/system/test_viewer.cpp). No input the viewer
// accepts needs a single heap block anywhere near EMBOSS_ALLOC_LIMIT_MB
// (default 256), while a buffer sized from a 65535 x 65535 header needs
// gigabytes. malloc would often hand those out lazily, or fail and let the
// program report an ordinary image failure, so the request itself is made
// to end the process with SIGABRT, which a test sees.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {

size_t limitBytes()
{
    static const size_t limit = [] {
        const char* text = getenv("EMBOSS_ALLOC_LIMIT_MB");
        const long mb = text ? strtol(text, nullptr, 10) : 0;
        return size_t(mb > 0 ? mb : 256) << 20;
    }();
    return limit;
}

void check(size_t size)
{
    if (size <= limitBytes())
        return;
    static const char message[] = "alloc_trap: a heap block above the limit was asked for\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    abort();
}

}  // namespace

extern "C" void* malloc(size_t size)
{
    check(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    check(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    check(size);
    return __libc_realloc(block, size);
}
