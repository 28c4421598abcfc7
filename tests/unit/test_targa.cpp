// Reading TGA files: the byte swap, the accepted subset, and every way a file
// can be refused. Each fixture is built byte by byte in a temporary folder.
#include "Targa.h"

#include "fixtures.h"
#include "promptly.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// The test executable is linked with --wrap=malloc, so the reader's
// allocations pass through here: the only way to see that a header which
// promises gigabytes is refused before anything that size is asked for.
namespace {
std::atomic<bool> watchingAllocations{false};
std::atomic<size_t> largestAllocation{0};
}  // namespace

extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size)
{
    if (watchingAllocations.load(std::memory_order_relaxed)) {
        size_t seen = largestAllocation.load(std::memory_order_relaxed);
        while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    return __real_malloc(size);
}

// Beside TARGAINFO itself, in the global namespace, where GoogleTest's
// assertions look for them.
static bool operator==(const TARGAINFO& a, const TARGAINFO& b)
{
    return a.bpp == b.bpp && a.width == b.width && a.height == b.height;
}

static void PrintTo(const TARGAINFO& info, std::ostream* out)
{
    *out << "{bpp " << info.bpp << ", width " << info.width << ", height " << info.height << "}";
}

namespace {

// Any value a well-behaved reader would never write by itself.
const TARGAINFO untouched = {777, 888, 999};

TARGAINFO infoOf(GLuint bpp, GLuint width, GLuint height)
{
    return {bpp, width, height};
}

struct Loaded {
    bool ok = false;
    std::string pixels;  // the returned buffer, width x height x bpp / 8 bytes
    TARGAINFO info = untouched;
};

Loaded load(const std::string& path)
{
    Loaded result;
    GLubyte* bits = LoadTGAImage(path.c_str(), &result.info);
    if (bits) {
        result.ok = true;
        const size_t size = size_t(result.info.width) * result.info.height * (result.info.bpp / 8);
        result.pixels.assign(reinterpret_cast<const char*>(bits), size);
        free(bits);
    }
    return result;
}

Loaded loadBytes(const TempDir& dir, const std::string& bytes)
{
    const std::string path = dir.file("image.tga");
    writeFile(path, bytes);
    return load(path);
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

// `count` bytes that differ from their neighbours, so a pixel or row out of
// place cannot go unnoticed.
std::string pattern(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(char((i * 7 + 1) % 251));
    return out;
}

// The file's B, G, R(, A) turned into R, G, B(, A), written out by hand.
std::string swappedRedBlue(const std::string& pixels, size_t bytesPerPixel)
{
    std::string out = pixels;
    for (size_t i = 0; i + bytesPerPixel <= out.size(); i += bytesPerPixel)
        std::swap(out[i], out[i + 2]);
    return out;
}

// Accepted

// The file's pixels in the file's row order, red and blue swapped: depths,
// odd row lengths, every origin the descriptor can claim, and dimensions
// with their high bytes set (a big-endian read or a signed byte would give
// another size).
TEST(LoadTGAImage, GivesThePixelsInFileOrderWithRedAndBlueSwapped)
{
    struct Case {
        std::string what;
        unsigned width, height, bpp;
        std::string filePixels;
        std::string expected;
        unsigned char descriptor = 0;
    };
    std::vector<Case> cases = {
        {"24-bit 1x1", 1, 1, 24, bytes({0x10, 0x20, 0x30}), bytes({0x30, 0x20, 0x10})},
        {"32-bit 1x1", 1, 1, 32, bytes({0x10, 0x20, 0x30, 0x40}), bytes({0x30, 0x20, 0x10, 0x40})},
        {"24-bit 2x1", 2, 1, 24, bytes({1, 2, 3, 4, 5, 6}), bytes({3, 2, 1, 6, 5, 4})},
        {"24-bit 1x2", 1, 2, 24, bytes({1, 2, 3, 4, 5, 6}), bytes({3, 2, 1, 6, 5, 4})},
        {"32-bit 2x2", 2, 2, 32, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         bytes({3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16})},
        // 5 pixels of 3 bytes: 15 per row, no padding to 16.
        {"24-bit 5x3, rows of 15 bytes", 5, 3, 24, pattern(45), swappedRedBlue(pattern(45), 3)},
        // As the test images are written: top-left origin bit set.
        {"24-bit 5x3, rows of 15 bytes, top-left origin", 5, 3, 24, swappedRedBlue(pattern(45), 3), pattern(45), 0x20},
        {"24-bit 257x3", 257, 3, 24, pattern(257 * 3 * 3), swappedRedBlue(pattern(257 * 9), 3)},
        {"32-bit 3x5", 3, 5, 32, pattern(60), swappedRedBlue(pattern(60), 4)},
        {"24-bit 300x1", 300, 1, 24, pattern(900), swappedRedBlue(pattern(900), 3)},
    };
    // Five rows of 2 pixels each come back in file order whether the
    // descriptor claims a top-left or a bottom-left origin.
    const std::string rows = bytes({1, 1, 1, 2, 2, 2,  //
                                    3, 3, 3, 4, 4, 4,  //
                                    5, 5, 5, 6, 6, 6}) +
                             bytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    const std::string rgb = bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}) +
                            bytes({30, 20, 10, 60, 50, 40, 90, 80, 70, 120, 110, 100});
    for (const int descriptor : {0x00, 0x20, 0x10, 0x30, 0x08, 0x28, 0xff})
        cases.push_back({"24-bit 2x5, descriptor " + std::to_string(descriptor), 2, 5, 24, rows, rgb,
                         static_cast<unsigned char>(descriptor)});
    for (const auto& size : {std::pair{256u, 1u}, {1u, 258u}, {0x1ffu, 2u}, {2u, 0x180u}}) {
        const std::string pixels = pattern(size_t(size.first) * size.second * 3);
        cases.push_back({"24-bit " + std::to_string(size.first) + "x" + std::to_string(size.second), size.first,
                         size.second, 24, pixels, swappedRedBlue(pixels, 3)});
    }
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded got = loadBytes(dir, tgaFile(c.width, c.height, c.bpp, c.filePixels, c.descriptor));
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.info, infoOf(c.bpp, c.width, c.height));
        EXPECT_EQ(got.pixels, c.expected);
    }
}

TEST(LoadTGAImage, IgnoresBytesAfterThePixelData)
{
    TempDir dir;
    const std::string pixels = pattern(2 * 2 * 4);
    const Loaded plain = loadBytes(dir, tgaFile(2, 2, 32, pixels));
    ASSERT_TRUE(plain.ok);
    const std::string trailers[] = {
        std::string(1, '\xff'),
        pattern(1000),
        // A version 2 footer: extension and developer offsets and signature.
        std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0'),
    };
    for (const auto& trailer : trailers) {
        const Loaded got = loadBytes(dir, tgaFile(2, 2, 32, pixels) + trailer);
        ASSERT_TRUE(got.ok) << trailer.size() << " trailing bytes";
        EXPECT_EQ(got.info, plain.info);
        EXPECT_EQ(got.pixels, plain.pixels) << trailer.size() << " trailing bytes";
    }
}

// Rejected. Each failure that the OpenGL tests (test_gl.cpp) or the
// black-box start-up table (test_viewer.cpp) also try has the name they give
// it: as the name of its test here, or as the label of its row in a test of
// a whole family of files.

TEST(LoadTGAImage, RefusesAnyOtherFirstTwelveBytesAndLeavesInfoAlone)
{
    const std::string good = tgaFile(1, 1, 24, bytes({1, 2, 3}));
    struct Case {
        std::string what;
        std::string file;
    };
    std::vector<Case> cases;
    {
        // Right in every respect but for a one-byte image ID after the header.
        std::string withId = good;
        withId[0] = 1;
        withId.insert(18, "x");
        cases.push_back({"ImageIdLength1", withId});
    }
    const struct {
        int type;
        const char* name;
    } types[] = {{0, "ImageType0NoImage"},      {1, "ImageType1ColourMapped"}, {3, "ImageType3Greyscale"},
                 {9, "ImageType9RunLength"},    {10, "ImageType10RunLength"},  {11, "ImageType11RunLength"},
                 {32, "ImageType32Compressed"}, {33, "ImageType33Compressed"}};
    for (const auto& type : types) {
        std::string file = good;
        file[2] = char(type.type);
        cases.push_back({type.name, file});
    }
    {
        std::string file = good;
        file[1] = 1;
        cases.push_back({"ImageColourMapType1", file});
    }
    // The colour map's first entry and length (two bytes each), its entry
    // size, and the x and y origins (two bytes each).
    const char* const fields[] = {"ImageColourMapFirstEntry",
                                  "ImageColourMapFirstEntry",
                                  "ImageColourMapLength",
                                  "ImageColourMapLength",
                                  "ImageColourMapEntrySize",
                                  "ImageXOrigin",
                                  "ImageXOrigin",
                                  "ImageYOrigin",
                                  "ImageYOrigin"};
    for (int at = 3; at <= 11; ++at)
        for (const int value : {0x01, 0x80, 0xff}) {
            std::string file = good;
            file[size_t(at)] = char(value);
            cases.push_back(
                {std::string(fields[at - 3]) + ", byte " + std::to_string(at) + " = " + std::to_string(value), file});
        }
    TempDir dir;
    for (const auto& c : cases) {
        const Loaded got = loadBytes(dir, c.file);
        EXPECT_FALSE(got.ok) << c.what;
        EXPECT_EQ(got.info, untouched) << c.what;
    }
    // The unchanged file does load: the cases above fail for their one byte.
    EXPECT_TRUE(loadBytes(dir, good).ok);
}

TEST(LoadTGAImage, RefusesOtherDepthsAfterReportingTheHeader)
{
    TempDir dir;
    for (const unsigned bpp : {0u, 1u, 8u, 15u, 16u, 23u, 25u, 31u, 33u, 48u, 64u, 255u}) {
        // Enough bytes behind the header for any of these depths.
        const Loaded got = loadBytes(dir, tgaFile(3, 2, bpp, pattern(3 * 2 * 32)));
        EXPECT_FALSE(got.ok) << "ImageDepth" << bpp;
        EXPECT_EQ(got.info, infoOf(bpp, 3, 2)) << "ImageDepth" << bpp;
    }
}

TEST(LoadTGAImage, RefusesAZeroDimension)
{
    struct Case {
        unsigned width, height, bpp;
    };
    TempDir dir;
    for (const Case c : {Case{0, 3, 24}, Case{3, 0, 24}, Case{0, 0, 32}, Case{0, 0x100, 32}, Case{0x100, 0, 24}}) {
        const Loaded got = loadBytes(dir, tgaFile(c.width, c.height, c.bpp, pattern(4096)));
        const std::string name = std::string(c.width == 0 ? "ImageWidth0 " : "") +
                                 (c.height == 0 ? "ImageHeight0 " : "") + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        EXPECT_FALSE(got.ok) << name;
        EXPECT_EQ(got.info, infoOf(c.bpp, c.width, c.height)) << name;
    }
}

// What is not a regular file is refused.

TEST(LoadTGAImage, ImageFileMissing)
{
    TempDir dir;
    EXPECT_FALSE(load(dir.file("missing.tga")).ok);
    EXPECT_EQ(load(dir.file("missing.tga")).info, untouched);
    EXPECT_FALSE(load(dir.file("no-such-folder/a.tga")).ok);
    EXPECT_FALSE(load("").ok);
}

TEST(LoadTGAImage, ImagePathIsADirectory)
{
    TempDir dir;
    EXPECT_EQ(load(dir.path()).info, untouched);
    EXPECT_FALSE(load(dir.path()).ok);
    // A folder named like an image.
    ASSERT_EQ(0, mkdir(dir.file("folder.tga").c_str(), 0700));
    EXPECT_FALSE(load(dir.file("folder.tga")).ok);
}

// Refused at once, without waiting for a writer.
TEST(LoadTGAImage, ImagePathIsAFifoWithoutWriter)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.tga");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    Loaded got;
    got.ok = true;
    EXPECT_TRUE(finishesPromptly(fifo, [&] { got = load(fifo); })) << "LoadTGAImage blocked on a FIFO with no writer";
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.info, untouched);
}

TEST(LoadTGAImage, RefusesAFileThatEndsInsideTheHeaderWithoutTouchingInfo)
{
    // A valid header cut short; whatever was not read must not reach info.
    const std::string good = tgaFile(0x0102, 0x0304, 24, std::string());
    TempDir dir;
    for (const size_t length : {0, 1, 2, 11, 12, 13, 14, 15, 16, 17}) {
        const Loaded got = loadBytes(dir, good.substr(0, length));
        const std::string name = std::string(length == 0    ? "ImageEmpty"
                                             : length < 12  ? "ImageCutInsideFirstTwelveBytes"
                                             : length == 12 ? "ImageCutAfterFirstTwelveBytes"
                                                            : "ImageCutInsideHeader") +
                                 ", " + std::to_string(length) + " bytes";
        EXPECT_FALSE(got.ok) << name;
        EXPECT_EQ(got.info, untouched) << name;
    }
}

TEST(LoadTGAImage, RefusesAFileThatEndsInsideThePixelData)
{
    TempDir dir;
    struct Case {
        unsigned width, height, bpp;
        size_t present;  // pixel bytes actually in the file
    };
    const Case cases[] = {
        {2, 2, 24, 11}, {2, 2, 24, 6}, {2, 2, 24, 0}, {1, 1, 32, 3}, {5, 3, 24, 44}, {64, 64, 32, 64 * 64 * 4 - 1},
    };
    for (const auto& c : cases) {
        const Loaded got = loadBytes(dir, tgaFile(c.width, c.height, c.bpp, pattern(c.present)));
        const size_t full = size_t(c.width) * c.height * (c.bpp / 8);
        EXPECT_FALSE(got.ok) << (c.present == 0          ? "ImageHeaderOnly, "
                                 : c.present + 1 == full ? "ImageOneByteShort, "
                                                         : "")
                             << c.width << "x" << c.height << "x" << c.bpp << " with " << c.present << " pixel bytes";
        EXPECT_EQ(got.info, infoOf(c.bpp, c.width, c.height));
    }
}

TEST(LoadTGAImage, SizeIsCountedWithoutWrapping)
{
    // 32768 x 32769 pixels of 4 bytes is 2^32 + 131072 bytes: in 32 bits
    // that wraps to 131072, exactly what this file holds. A wrapped count
    // would hand back a buffer a tiny fraction of the size the header gives.
    TempDir dir;
    const Loaded got = loadBytes(dir, tgaFile(32768, 32769, 32, pattern(131072)));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.info, infoOf(32, 32768, 32769));
}

// A huge header on a tiny file is refused without a huge allocation and
// without hanging (how quickly is tga-bench's figure).
TEST(LoadTGAImage, ImageHuge32BitOnTinyFile)
{
    TempDir dir;
    const std::string path = dir.file("huge.tga");
    writeFile(path, tgaFile(65535, 65535, 32, pattern(64)));

    // In a child with a capped address space, so a reader that does reach
    // for 16 GiB and touch it takes down only the child.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(unsigned(std::chrono::ceil<std::chrono::seconds>(guard::hugeHeaderRefused.limit).count()));
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (512u << 20);
        const rlimit limit = {cap, cap};
        setrlimit(RLIMIT_AS, &limit);

        TARGAINFO info = untouched;
        largestAllocation = 0;
        GLubyte* bits = nullptr;
        {
            const GuardedWait refusing(guard::hugeHeaderRefused);
            watchingAllocations = true;
            bits = LoadTGAImage(path.c_str(), &info);
            watchingAllocations = false;
        }
        if (bits)
            _exit(1);
        if (largestAllocation > (1u << 20))
            _exit(2);
        if (!(info == infoOf(32, 65535, 65535)))
            _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status) << " (SIGALRM: the call hung)";
    switch (WEXITSTATUS(status)) {
    case 0:
        break;
    case 1:
        ADD_FAILURE() << "a 16 GiB image was accepted from a 82-byte file";
        break;
    case 2:
        ADD_FAILURE() << "more than 1 MiB was requested for an 82-byte file";
        break;
    case 4:
        ADD_FAILURE() << "info does not hold the header's 65535 x 65535 x 32";
        break;
    default:
        ADD_FAILURE() << "the child exited with " << WEXITSTATUS(status);
    }
}

// The watch on allocations is itself working: an ordinary load is seen.
TEST(LoadTGAImage, AllocationWatchSeesTheBuffer)
{
    TempDir dir;
    const std::string path = dir.file("small.tga");
    writeFile(path, tgaFile(100, 50, 32, pattern(100 * 50 * 4)));
    largestAllocation = 0;
    watchingAllocations = true;
    const Loaded got = load(path);
    watchingAllocations = false;
    ASSERT_TRUE(got.ok);
    EXPECT_GE(largestAllocation.load(), size_t(100 * 50 * 4));
}

}  // namespace
