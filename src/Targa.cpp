// TGA reader and texture uploads. Only the subset described in Targa.h is
// read; colour-mapped, greyscale and run-length encoded images are refused
// by the 12-byte header compare. Pixels go to OpenGL as they lie in the
// file, so the first row stored becomes texture row t = 0.
#include "Targa.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
GLint components(const TARGAINFO& info) { return info.bpp == 24 ? 3 : 4; }
GLenum pixelFormat(const TARGAINFO& info) { return info.bpp == 24 ? GL_RGB : GL_RGBA; }

GLubyte* readPixels(FILE* file, long long fileLength, TARGAINFO* info)
{
    GLubyte TGACompare[12];
    GLubyte Header[6];
    if (!readExactly(file, TGACompare, sizeof TGACompare) ||
        memcmp(TGAHeader, TGACompare, sizeof TGAHeader) != 0 ||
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
    if (!readExactly(file, Bits, size_t(ImageSize))) {
        free(Bits);
        return nullptr;
    }
    for (size_t i = 0; i < ImageSize; i += bytesPerPixel) {
        const GLubyte blue = Bits[i];
        Bits[i] = Bits[i + 2];
        Bits[i + 2] = blue;
    }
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
    glTexImage2D(GL_TEXTURE_2D, 0, components(info), GLsizei(info.width), GLsizei(info.height),
                 0, pixelFormat(info), GL_UNSIGNED_BYTE, bits);
}

// The whole chain of levels; the texture environment is left as it is.
void uploadMipmapChain(const TARGAINFO& info, const GLubyte* bits)
{
    setSampling(GL_NEAREST_MIPMAP_LINEAR);
    setRowAlignment(info);
    gluBuild2DMipmaps(GL_TEXTURE_2D, components(info), GLint(info.width), GLint(info.height),
                      pixelFormat(info), GL_UNSIGNED_BYTE, bits);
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

} // namespace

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
