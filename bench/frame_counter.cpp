// LD_PRELOAD library: counts the buffer swaps of an unmodified GLUT program
// and stamps the times a benchmark needs, so the viewer itself carries no
// measuring code. Every wrapped call goes through to the real one with the
// program's own arguments, except the window size when a benchmark asks for
// another one. Environment (all optional):
//   EMBOSS_BENCH_WINDOW=WxH    replaces the size the program asks for, so a
//                              larger window can be measured without an option
//   EMBOSS_BENCH_FRAMES=N      ends the process right after the Nth swap
//   EMBOSS_BENCH_WARMUP=W      the swap after which the frame clock starts
//   EMBOSS_BENCH_REPORT=PATH   where the times go, one line at the end
//   EMBOSS_BENCH_T0_NS=T       CLOCK_MONOTONIC just before exec, copied into
//                              the report so start-up can be taken from it
// Report line, times in CLOCK_MONOTONIC nanoseconds (0: never happened):
//   t0 first_swap warmup_swap last_swap frames_after_warmup
//   libraries_loaded glutInit_done window_created glewInit_done main_loop
//   window_width window_height warmup_cpu last_cpu
// The last two are the process's CPU time (every thread, the driver's
// rasteriser threads included) at the warm-up swap and at the last one.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// dlsym hands back an object pointer; copying the bits is the portable way
// to turn it into a function pointer without a conditionally-supported cast.
template <typename Fn>
Fn nextSymbol(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "frame_counter: %s not found\n", name);
        _exit(70);
    }
    Fn fn;
    static_assert(sizeof fn == sizeof symbol, "function and object pointers differ in size");
    memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

long long envNumber(const char* name, long long fallback)
{
    const char* text = getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = strtoll(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

long long clockNs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

long long nowNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

// What the elapsed time of a frame misses: llvmpipe's worker threads run
// beside the main thread, so a frame can cost more CPU than it takes time.
long long cpuNs()
{
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

long long swaps = 0;
long long firstSwapNs = 0;
long long warmupSwapNs = 0;
long long warmupCpuNs = 0;
long long loadedNs = 0;
long long glutInitNs = 0;
long long windowNs = 0;
long long glewInitNs = 0;
long long mainLoopNs = 0;
int windowWidth = 0;
int windowHeight = 0;

// Runs after the dynamic loader has mapped and relocated every library and
// before main: the end of the loader's share of start-up.
__attribute__((constructor)) void libraryLoaded()
{
    loadedNs = nowNs();
}

void writeReport(long long lastSwapNs, long long lastCpuNs, long long warmup)
{
    const char* path = getenv("EMBOSS_BENCH_REPORT");
    if (!path || !*path)
        return;
    FILE* out = fopen(path, "w");
    if (!out)
        return;
    fprintf(out, "%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %d %d %lld %lld\n",
            envNumber("EMBOSS_BENCH_T0_NS", 0), firstSwapNs, warmupSwapNs, lastSwapNs, warmup > 0 ? swaps - warmup : 0,
            loadedNs, glutInitNs, windowNs, glewInitNs, mainLoopNs, windowWidth, windowHeight, warmupCpuNs, lastCpuNs);
    fclose(out);
}

}  // namespace

extern "C" void glutInit(int* argc, char** argv)
{
    static const auto real = nextSymbol<void (*)(int*, char**)>("glutInit");
    real(argc, argv);
    glutInitNs = nowNs();
}

extern "C" void glutInitWindowSize(int width, int height)
{
    static const auto real = nextSymbol<void (*)(int, int)>("glutInitWindowSize");
    const char* size = getenv("EMBOSS_BENCH_WINDOW");
    int w = 0;
    int h = 0;
    if (size && sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
        width = w;
        height = h;
    }
    real(width, height);
}

extern "C" int glutCreateWindow(const char* title)
{
    static const auto real = nextSymbol<int (*)(const char*)>("glutCreateWindow");
    const int window = real(title);
    windowNs = nowNs();
    return window;
}

// GLEW's GLenum is an unsigned int; its header is left out so that nothing
// of GLEW's is declared here but the one entry point.
extern "C" unsigned int glewInit()
{
    static const auto real = nextSymbol<unsigned int (*)()>("glewInit");
    const unsigned int result = real();
    glewInitNs = nowNs();
    return result;
}

extern "C" void glutMainLoop()
{
    static const auto real = nextSymbol<void (*)()>("glutMainLoop");
    mainLoopNs = nowNs();
    real();
}

extern "C" void glutSwapBuffers()
{
    static const auto real = nextSymbol<void (*)()>("glutSwapBuffers");
    static const long long limit = envNumber("EMBOSS_BENCH_FRAMES", 0);
    static const long long warmup = envNumber("EMBOSS_BENCH_WARMUP", 0);
    real();
    ++swaps;
    if (swaps == 1) {
        firstSwapNs = nowNs();
        // The size the window really has, which is what a frame costs by.
        static const auto glutGet = nextSymbol<int (*)(unsigned int)>("glutGet");
        const unsigned int glutWindowWidth = 102, glutWindowHeight = 103;
        windowWidth = glutGet(glutWindowWidth);
        windowHeight = glutGet(glutWindowHeight);
    }
    if (swaps == warmup) {
        warmupSwapNs = nowNs();
        warmupCpuNs = cpuNs();
    }
    if (limit > 0 && swaps >= limit) {
        writeReport(nowNs(), cpuNs(), warmup);
        // _exit, not exit: the driver's and toolkit's teardown would be
        // counted as part of the last frame, and it is no part of a frame.
        fflush(nullptr);
        _exit(0);
    }
}
