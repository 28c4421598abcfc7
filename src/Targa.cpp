// TGA reader and texture uploads. Only the subset described in Targa.h is
// read; colour-mapped, greyscale and run-length encoded images are refused
// by the 12-byte header compare. Pixels go to OpenGL as they lie in the
// file, so the first row stored becomes texture row t = 0.
#include "Targa.h"

#include "gl_headers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Only POSIX systems have memory advice; Windows has no such header.
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

// The 16-byte swap needs an x86 processor and GCC's or Clang's per-function
// target and CPU check, which MSVC lacks; everywhere else the byte loop runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define EMBOSS_SSSE3_SWAP
#include <immintrin.h>
#endif

#include "files.h"

namespace {

const size_t tgaHeaderSize = 18;

// Bytes 0..11 of every accepted file: no ID, no colour map, type 2, origin 0.
const GLubyte TGAHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool readExactly(FILE* file, void* to, size_t count)
{
    return fread(to, 1, count, file) == count;
}

// The upload's formats follow the depth: RGB for 24 bits, RGBA otherwise.
GLint components(const TARGAINFO& info)
{
    return info.bpp == 24 ? 3 : 4;
}
GLenum pixelFormat(const TARGAINFO& info)
{
    return info.bpp == 24 ? GL_RGB : GL_RGBA;
}

// Blue and red trade places pixel by pixel: the tail the wide version leaves,
// and everything on a processor without SSSE3.
void swapRedBlueScalar(GLubyte* bits, size_t size, size_t bytesPerPixel)
{
    for (size_t i = 0; i < size; i += bytesPerPixel) {
        const GLubyte blue = bits[i];
        bits[i] = bits[i + 2];
        bits[i + 2] = blue;
    }
}

#ifdef EMBOSS_SSSE3_SWAP
// Four pixels of either depth per 16-byte shuffle. With 24-bit pixels the
// blocks overlap by four bytes, which each store puts back unchanged and the
// next block redoes; every block is loaded before the one ahead of it is
// stored, since a load straddling bytes just stored would stall until the
// store drains. Returns how many leading bytes are done.
__attribute__((target("ssse3"))) size_t swapRedBlueSsse3(GLubyte* bits, size_t size, size_t bytesPerPixel)
{
    if (size < 16)
        return 0;
    const __m128i order = bytesPerPixel == 3 ? _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15)
                                             : _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const size_t step = 4 * bytesPerPixel;
    size_t i = 0;
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits));
    for (; i + step + 16 <= size; i += step) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + i + step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bits + i), _mm_shuffle_epi8(block, order));
        block = next;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bits + i), _mm_shuffle_epi8(block, order));
    return i + step;
}

// Asked of the processor only where the target does not promise SSSE3
// already (every x86_64 macOS target does): the question ties the object to
// the compiler runtime's CPU model, which some Apple toolchains fail to link.
bool hasSsse3()
{
#ifdef __SSSE3__
    return true;
#else
    return __builtin_cpu_supports("ssse3");
#endif
}
#endif

// The swap byte by byte costs more than reading the file; sixteen bytes at a
// time it costs a fraction of it.
void swapRedBlue(GLubyte* bits, size_t size, size_t bytesPerPixel)
{
    size_t done = 0;
#ifdef EMBOSS_SSSE3_SWAP
    if (hasSsse3())
        done = swapRedBlueSsse3(bits, size, bytesPerPixel);
#endif
    swapRedBlueScalar(bits + done, size - done, bytesPerPixel);
}

// A large image would otherwise take one page fault per 4 KiB as the read
// first touches the buffer, and on a virtual machine those faults cost more
// than the copy itself. Transparent huge pages cut them 512-fold where the
// kernel offers them; elsewhere the advice is ignored. Only whole 2 MiB
// pages inside the buffer are advised, so no other block is touched.
void adviseHugePages(GLubyte* bits, size_t size)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(bits) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(bits) + size) & ~(huge - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)bits;
    (void)size;
#endif
}

GLubyte* readPixels(FILE* file, long long fileLength, TARGAINFO* info)
{
    GLubyte TGACompare[12];
    GLubyte Header[6];
    if (!readExactly(file, TGACompare, sizeof TGACompare) || memcmp(TGAHeader, TGACompare, sizeof TGAHeader) != 0 ||
        !readExactly(file, Header, sizeof Header))
        return nullptr;

    info->width = Header[0] + 256u * Header[1];
    info->height = Header[2] + 256u * Header[3];
    info->bpp = Header[4];
    if (info->width == 0 || info->height == 0 || (info->bpp != 24 && info->bpp != 32))
        return nullptr;

    // 65535 x 65535 x 4 bytes needs 34 bits: count in 64, and believe the
    // header only as far as the file's real length backs it, so a tiny file
    // announcing a huge image costs no allocation.
    const size_t bytesPerPixel = info->bpp / 8;
    const uint64_t ImageSize = uint64_t(info->width) * info->height * bytesPerPixel;
    const uint64_t pixelBytesInFile =
        fileLength > static_cast<long long>(tgaHeaderSize) ? uint64_t(fileLength) - tgaHeaderSize : 0;
    if (ImageSize > pixelBytesInFile || ImageSize > SIZE_MAX)
        return nullptr;

    GLubyte* Bits = static_cast<GLubyte*>(malloc(size_t(ImageSize)));
    if (!Bits)
        return nullptr;
    adviseHugePages(Bits, size_t(ImageSize));
    if (!readExactly(file, Bits, size_t(ImageSize))) {
        free(Bits);
        return nullptr;
    }
    swapRedBlue(Bits, size_t(ImageSize), bytesPerPixel);
    return Bits;
}

void setSampling(GLint minFilter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// The reader packs rows without padding. OpenGL's default alignment of 4
// would read a 24-bit row whose width is not a multiple of 4 at the wrong
// stride and run past the end of the buffer, so such images go up with an
// alignment of 1; every other image keeps the usual 4.
void setRowAlignment(const TARGAINFO& info)
{
    const GLuint rowBytes = info.width * (info.bpp / 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : 1);
}

// Level 0 only, sampled linearly; the unit modulates the lit colour by it.
void uploadLevel0(const TARGAINFO& info, const GLubyte* bits)
{
    setSampling(GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setRowAlignment(info);
    glTexImage2D(GL_TEXTURE_2D, 0, components(info), GLsizei(info.width), GLsizei(info.height), 0, pixelFormat(info),
                 GL_UNSIGNED_BYTE, bits);
}

// The whole chain of levels; the texture environment is left as it is.
void uploadMipmapChain(const TARGAINFO& info, const GLubyte* bits)
{
    setSampling(GL_NEAREST_MIPMAP_LINEAR);
    setRowAlignment(info);
    gluBuild2DMipmaps(GL_TEXTURE_2D, components(info), GLint(info.width), GLint(info.height), pixelFormat(info),
                      GL_UNSIGNED_BYTE, bits);
}

// Nothing reaches OpenGL unless the whole image was read.
bool loadAndUpload(const char* filename, void (*upload)(const TARGAINFO&, const GLubyte*))
{
    TARGAINFO info;
    GLubyte* bits = LoadTGAImage(filename, &info);
    if (!bits)
        return false;
    upload(info, bits);
    free(bits);
    return true;
}

}  // namespace

GLubyte* LoadTGAImage(const char* filename, TARGAINFO* info)
{
    long long length = 0;
    FILE* plik = openRegularFile(filename, &length);
    if (!plik)
        return nullptr;
    GLubyte* bits = readPixels(plik, length, info);
    fclose(plik);
    return bits;
}

bool LoadTGATexture(const char* filename)
{
    return loadAndUpload(filename, uploadLevel0);
}

bool LoadTGAMipmap(const char* filename)
{
    return loadAndUpload(filename, uploadMipmapChain);
}
