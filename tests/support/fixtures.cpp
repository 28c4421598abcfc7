/*
 * Builds test data in memory and moves bytes to and from disk in binary mode, so that no line end
 * is translated on the way. tgaFromRgb only reorders its pixels and leaves the header to tgaFile.
 */
#include "fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "emboss-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so afterwards the pattern holds the real folder's
    // name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error_code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string withCrLf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string tgaFile(unsigned width, unsigned height, unsigned bpp, const std::string& pixels, unsigned char descriptor)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    // Sizes are 16 bits, low byte first: a width of 300 is stored as 44, 1.
    bytes[12] = char(width & 0xff);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xff);
    bytes[15] = char(height >> 8);
    bytes[16] = char(bpp);
    bytes[17] = char(descriptor);
    return bytes + pixels;
}

std::string tgaFromRgb(unsigned width, unsigned height, const std::string& rgb)
{
    std::string bgr = rgb;
    // The bytes 1 2 3 become 3 2 1. Adding to i rather than subtracting from size() keeps an empty
    // string from wrapping round.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    return tgaFile(width, height, 24, bgr, 0x20);
}
