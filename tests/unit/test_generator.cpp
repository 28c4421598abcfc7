// The shipped images and the tool that makes them: the tool must rebuild
// data/ byte for byte, and what it ships must be what the viewer reads.
#include "Targa.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The build must define both macros as string literals. In these tests the shipped folder is only
// read; the generator is pointed at temporary folders.
const std::string generator = MAKE_TEXTURES_PATH;
const std::string dataDir = DATA_DIR;

// Runs the generator with `args` and returns its exit status, or -1 if it
// did not exit normally. No shell: the paths go through untouched.
int runGenerator(const std::vector<std::string>& args)
{
    const pid_t child = fork();
    if (child == 0) {
        // execv wants an array of char pointers ended by a null. The pointers borrow from
        // generator and args, which stay alive until the exec replaces the process.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(generator.c_str()));
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(generator.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the static destructors and stdio flushing
        // that the child inherited from the test process; the caller sees 127 as an ordinary exit
        // status.
        _exit(127);
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct Image {
    std::string rgb;
    TARGAINFO info{0, 0, 0};
};

// Reports a failed load as a non-fatal failure and returns an empty rgb with zeroed info, so
// callers check the size before they index pixels.
Image loadShipped(const std::string& name)
{
    Image image;
    GLubyte* bits = LoadTGAImage((dataDir + "/" + name).c_str(), &image.info);
    if (!bits) {
        ADD_FAILURE() << name << " does not load";
        return image;
    }
    // The size_t cast widens the whole product: 256 * 256 * (24 / 8) = 196608 bytes. The pixels
    // are copied here because the buffer is freed next.
    image.rgb.assign(reinterpret_cast<const char*>(bits),
                     size_t(image.info.width) * image.info.height * (image.info.bpp / 8));
    free(bits);
    return image;
}

TEST(TextureGenerator, RebuildsTheShippedImagesByteForByte)
{
    TempDir out;
    ASSERT_EQ(runGenerator({out.path()}), 0);
    for (const char* name : {"tex0.tga", "tex1.tga"}) {
        SCOPED_TRACE(name);
        const std::string made = readFile(out.file(name));
        const std::string shipped = readFile(dataDir + "/" + name);
        EXPECT_EQ(made.size(), shipped.size());
        // Not EXPECT_EQ on the strings: 196626 bytes of diff help nobody.
        size_t firstDifference = 0;
        // If one file is a prefix of the other, this stops at the shorter length, and the
        // comparison below still fails.
        while (firstDifference < made.size() && firstDifference < shipped.size() &&
               made[firstDifference] == shipped[firstDifference])
            ++firstDifference;
        EXPECT_TRUE(made == shipped) << "first difference at byte " << firstDifference;
    }
}

TEST(TextureGenerator, FailsWithoutAWritableFolder)
{
    TempDir out;
    EXPECT_NE(runGenerator({}), 0);
    EXPECT_NE(runGenerator({out.file("no-such-folder")}), 0);
    EXPECT_NE(runGenerator({out.path(), "extra"}), 0);
}

TEST(ShippedImages, AreTopLeftOrigin24BitImagesOf256By256)
{
    for (const char* name : {"tex0.tga", "tex1.tga"}) {
        SCOPED_TRACE(name);
        const std::string file = readFile(dataDir + "/" + name);
        // 18 header bytes plus 196608 pixel bytes. Fatal, because byte 17 is indexed next.
        ASSERT_EQ(file.size(), 18u + 256 * 256 * 3);
        // In a TGA descriptor, bit 5 set means the rows start at the top.
        EXPECT_EQ(file[17], char(0x20)) << "descriptor byte";
        const Image image = loadShipped(name);
        EXPECT_EQ(image.info.bpp, 24u);
        EXPECT_EQ(image.info.width, 256u);
        EXPECT_EQ(image.info.height, 256u);
    }
}

TEST(ShippedImages, BumpMapIsGreyAndNotFlat)
{
    const Image bump = loadShipped("tex1.tga");
    ASSERT_EQ(bump.rgb.size(), 256u * 256 * 3);
    size_t notGrey = 0;
    unsigned char lowest = 255, highest = 0;
    for (size_t i = 0; i < bump.rgb.size(); i += 3) {
        // Plain char may be signed: a height of 200 would read as -56 and upset the minimum and
        // maximum.
        const auto r = static_cast<unsigned char>(bump.rgb[i]);
        const auto g = static_cast<unsigned char>(bump.rgb[i + 1]);
        const auto b = static_cast<unsigned char>(bump.rgb[i + 2]);
        notGrey += r != g || g != b;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_EQ(notGrey, 0u) << "pixels whose channels differ";
    // Mortar sunk, bricks raised: a wide spread of heights, not noise.
    EXPECT_GT(highest - lowest, 100) << "heights from " << int(lowest) << " to " << int(highest);
}

TEST(ShippedImages, ColourTextureIsInColour)
{
    const Image colour = loadShipped("tex0.tga");
    ASSERT_EQ(colour.rgb.size(), 256u * 256 * 3);
    size_t notGrey = 0;
    for (size_t i = 0; i < colour.rgb.size(); i += 3)
        notGrey += colour.rgb[i] != colour.rgb[i + 1] || colour.rgb[i + 1] != colour.rgb[i + 2];
    // 196608 / 3 / 2 = 32768, so more than half of the 65536 pixels must have differing channels.
    EXPECT_GT(notGrey, colour.rgb.size() / 3 / 2);
}

}  // namespace
