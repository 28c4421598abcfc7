/*
 * Works out from the raw bytes alone what each reader should return, then calls the reader on the
 * path and compares. A verdict is a string literal, so callers never free it, while the buffer the
 * reader returned is freed here. The TGA judge predicts both the buffer and `info`, the text judge
 * the bytes and their terminator.
 */
#include "oracles.h"

#include <cstdlib>
#include <cstring>

#include "Targa.h"
#include "shaders.h"

namespace {

// Values the reader can never take from a header (width and height are
// 16-bit there), so an `info` written from bytes it did not read shows.
const TARGAINFO sentinel = {0xA5A5A5A5u, 0x5A5A5A5Au, 0xC3C3C3C3u};

// Separate from the reader's TGAHeader, so changing one table alone makes reader and judge
// disagree.
const uint8_t acceptedPattern[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool sameInfo(const TARGAINFO& x, const TARGAINFO& y)
{
    return x.bpp == y.bpp && x.width == y.width && x.height == y.height;
}

}  // namespace

const char* judgeTgaReader(const char* path, const uint8_t* data, size_t size)
{
    const bool patternMatches = size >= 18 && memcmp(data, acceptedPattern, 12) == 0;
    // Stays the sentinel unless the pattern matches, so one comparison with `info` covers both
    // untouched and filled-in cases.
    TARGAINFO header = sentinel;
    if (patternMatches) {
        header.width = data[12] + 256u * data[13];
        header.height = data[14] + 256u * data[15];
        header.bpp = data[16];
    }
    const uint64_t bytesPerPixel = header.bpp / 8;
    const uint64_t imageSize = uint64_t(header.width) * header.height * bytesPerPixel;
    // patternMatches comes first because it guarantees size >= 18; otherwise size - 18 would wrap
    // around. A 2 x 1 image of 24 bits needs 6 pixel bytes, so 24 bytes in all.
    const bool accepted = patternMatches && header.width != 0 && header.height != 0 &&
                          (header.bpp == 24 || header.bpp == 32) && imageSize <= size - 18;

    TARGAINFO info = sentinel;
    GLubyte* bits = LoadTGAImage(path, &info);
    const char* verdict = nullptr;
    if (!accepted) {
        if (bits)
            verdict = "accepted a file outside the subset, or shorter than its header says";
        else if (!sameInfo(info, header))
            verdict = patternMatches ? "info does not hold the header of a matching file"
                                     : "info written for a file whose first 18 bytes do not match";
    } else if (!bits) {
        verdict = "refused a valid image";
    } else if (!sameInfo(info, header)) {
        verdict = "info differs from the header";
    } else {
        // Reading exactly imageSize bytes lets AddressSanitizer say whether
        // the buffer is shorter; every byte must come from the file.
        const uint8_t* pixels = data + 18;
        // The step is 3 or 4 here, since accepted admits no other depth.
        for (uint64_t i = 0; i < imageSize && !verdict; i += bytesPerPixel) {
            if (bits[i] != pixels[i + 2] || bits[i + 1] != pixels[i + 1] || bits[i + 2] != pixels[i])
                verdict = "pixel bytes are not the file's with red and blue exchanged";
            else if (bytesPerPixel == 4 && bits[i + 3] != pixels[i + 3])
                verdict = "the fourth byte of a pixel moved";
        }
    }
    free(bits);
    return verdict;
}

const char* judgeTextLoader(const char* path, const uint8_t* data, size_t size)
{
    char* text = loadTextFile(path);
    if (!text)
        return "a readable regular file was refused";
    const char* verdict = nullptr;
    // Empty input skips memcmp, and text[0] must then be the terminator.
    if (size > 0 && memcmp(text, data, size) != 0)
        verdict = "the text differs from the file's bytes";
    else if (text[size] != '\0')
        verdict = "the text is not zero-terminated right after the file's bytes";
    free(text);
    return verdict;
}
