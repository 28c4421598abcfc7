// Small files made at test time: a temporary folder and TGA images built
// byte by byte, so every fixture shows exactly the bytes it tests.
#pragma once

#include <string>

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The text with every line feed preceded by a carriage return.
std::string withCrLf(const std::string& text);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// An 18-byte TGA header of image type 2 (no ID, no colour map, origin 0)
// announcing width x height at bpp bits, followed by `pixels` as given.
std::string tgaFile(unsigned width, unsigned height, unsigned bpp, const std::string& pixels,
                    unsigned char descriptor = 0);

// A valid 24-bit image whose pixels are the given RGB bytes (converted to the
// file's BGR order), rows top first with the top-left origin bit set.
std::string tgaFromRgb(unsigned width, unsigned height, const std::string& rgb);
