// Writes the viewer's two images into the folder given as the only argument:
// "tex0.tga", a 256 x 256 brick wall in colour, and "tex1.tga", its height
// field (bricks raised, mortar sunk, edges bevelled), grey in all three
// channels. Both are uncompressed 24-bit TGA stored top row first with the
// top-left origin bit set, so they look upright in an image viewer and on
// the cube's front face alike. The output is the same on every machine: the
// only randomness is an integer hash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int size = 256;
const int brickWidth = 64;
const int brickHeight = 32;
const int mortar = 4;  // joint width in pixels
const int bevel = 3;   // pixels over which a brick's edge rises

struct Rgb {
    double r, g, b;
};

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Uniform in [0, 1).
double noise(uint32_t x, uint32_t y, uint32_t seed)
{
    return (hash(x, y, seed) & 0xffffu) / 65536.0;
}

struct BrickCell {
    int column, row;      // which brick
    int distanceToJoint;  // pixels from the nearest joint, 0 inside the mortar
};

// Running bond: every other course is shifted by half a brick. Joints lie on
// the left and top edge of each brick cell, so the pattern tiles.
BrickCell brickAt(int x, int y)
{
    const int row = y / brickHeight;
    const int shiftedX = (x + (row % 2) * brickWidth / 2) % size;
    const int column = shiftedX / brickWidth;
    const int u = shiftedX % brickWidth;
    const int v = y % brickHeight;
    const int toVertical = u < mortar ? 0 : std::min(u - mortar + 1, brickWidth - u);
    const int toHorizontal = v < mortar ? 0 : std::min(v - mortar + 1, brickHeight - v);
    return {column, row, std::min(toVertical, toHorizontal)};
}

double heightAt(int x, int y)
{
    const BrickCell cell = brickAt(x, y);
    if (cell.distanceToJoint == 0)
        return 0.08 + 0.06 * noise(x, y, 1);
    const double rise = std::min(1.0, cell.distanceToJoint / double(bevel + 1));
    const double smooth = rise * rise * (3 - 2 * rise);
    return 0.25 + 0.65 * smooth + 0.08 * noise(x, y, 2);
}

Rgb colourAt(int x, int y)
{
    const BrickCell cell = brickAt(x, y);
    const double grain = noise(x, y, 3) - 0.5;
    if (cell.distanceToJoint == 0)
        return {0.78 + 0.1 * grain, 0.76 + 0.1 * grain, 0.72 + 0.1 * grain};
    const double tone = noise(cell.column, cell.row, 4);  // one shade per brick
    return {0.72 + 0.2 * tone + 0.12 * grain, 0.52 + 0.12 * tone + 0.1 * grain, 0.42 + 0.08 * tone + 0.1 * grain};
}

unsigned char toByte(double v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Header: type 2, no ID, no colour map, origin 0, 24 bits, top-left origin.
bool writeTga(const std::string& path, const std::vector<Rgb>& pixels)
{
    // clang-format off: the header's 18 bytes, as the format lists them
    const unsigned char header[18] = {0, 0, 2, 0,           0,         0,           0,         0,  0,
                                      0, 0, 0, size & 0xff, size >> 8, size & 0xff, size >> 8, 24, 0x20};
    // clang-format on
    std::vector<unsigned char> bytes(header, header + sizeof header);
    for (const Rgb& p : pixels) {
        bytes.push_back(toByte(p.b));
        bytes.push_back(toByte(p.g));
        bytes.push_back(toByte(p.r));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<Rgb> colour, height;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            colour.push_back(colourAt(x, y));
            const double h = heightAt(x, y);
            height.push_back({h, h, h});
        }
    }
    const std::string folder = argv[1];
    if (!writeTga(folder + "/tex0.tga", colour) || !writeTga(folder + "/tex1.tga", height)) {
        std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
