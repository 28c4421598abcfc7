// apng-join OUTPUT.png DELAY_MS FRAME.png...
// Joins same-sized PNG frames into one animated PNG that loops for ever,
// each frame shown for DELAY_MS milliseconds. The frames' compressed image
// data is copied as it is; only the animation chunks are written anew.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

const Bytes signature = "\x89PNG\r\n\x1a\n";

// The CRC that PNG uses: bits go in lowest first, starting from all ones and inverted at the end.
uint32_t crc32(const Bytes& data)
{
    uint32_t crc = 0xffffffffu;
    for (const char byte : data) {
        // Without the cast a signed char such as 0x89 would widen to 0xffffff89 and spoil the
        // upper bits.
        crc ^= static_cast<unsigned char>(byte);
        // 0 - (crc & 1) is all ones or zero, so the polynomial is mixed in only when the bit
        // shifted out was set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

Bytes bigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The caller must make sure that four bytes exist from `at` on.
uint32_t readBigEndian(const Bytes& bytes, size_t at)
{
    return uint32_t(static_cast<unsigned char>(bytes[at])) << 24 |
           uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

Bytes chunk(const Bytes& type, const Bytes& data)
{
    // The length counts the data alone, while the CRC covers type and data but not the length.
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

struct Png {
    Bytes header;  // IHDR's data
    std::vector<Bytes> imageData;  // the data of each IDAT, in order
};

bool readPng(const std::string& path, Png* png)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as empty and fails here too.
    if (file.compare(0, signature.size(), signature) != 0)
        return false;
    // 12 is a chunk's fixed cost: length, type and CRC, four bytes each.
    for (size_t at = signature.size(); at + 12 <= file.size();) {
        const uint32_t length = readBigEndian(file, at);
        // The loop condition keeps this subtraction from going below zero.
        if (length > file.size() - at - 12)
            return false;
        const Bytes type = file.substr(at + 4, 4), data = file.substr(at + 8, length);
        if (type == "IHDR")
            png->header = data;
        else if (type == "IDAT")
            png->imageData.push_back(data);
        at += 12 + size_t(length);
    }
    return png->header.size() == 13 && !png->imageData.empty();
}

// Frame control: the whole canvas, replaced (not blended) by every frame.
Bytes frameControl(uint32_t sequence, const Bytes& header, uint16_t delayMs)
{
    // IHDR starts with width and height, four bytes each. The delay is a fraction of a second: 40
    // ms is stored as 40/1000.
    return bigEndian(sequence) + header.substr(0, 8) + bigEndian(0) + bigEndian(0) +
           Bytes{char(delayMs >> 8), char(delayMs & 0xff), char(1000 >> 8), char(1000 & 0xff)} +
           Bytes{0, 0};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.png DELAY_MS FRAME.png...\n", argv[0]);
        return 2;
    }
    const uint16_t delayMs = uint16_t(std::atoi(argv[2]));
    std::vector<Png> frames(size_t(argc - 3));
    for (size_t i = 0; i < frames.size(); ++i) {
        // The output has a single IHDR, so every frame's data must decode under the first one's.
        if (!readPng(argv[3 + i], &frames[i]) || frames[i].header != frames[0].header) {
            std::fprintf(stderr, "%s: not a PNG of the first frame's size and kind\n", argv[3 + i]);
            return 1;
        }
    }
    Bytes out = signature + chunk("IHDR", frames[0].header) +
                chunk("acTL", bigEndian(uint32_t(frames.size())) + bigEndian(0));
    // fcTL and fdAT share one count, and IDAT takes no number. Two frames with one IDAT each give
    // fcTL 0, IDAT, fcTL 1, fdAT 2.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        out += chunk("fcTL", frameControl(sequence++, frames[0].header, delayMs));
        for (const Bytes& data : frames[i].imageData)
            out += i == 0 ? chunk("IDAT", data) : chunk("fdAT", bigEndian(sequence++) + data);
    }
    out += chunk("IEND", "");
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    return file ? 0 : 1;
}
