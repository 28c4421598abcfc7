// Reading a shader source whole: every byte as it is in the file, one zero
// byte after it, and null for anything that is not a regular file.
#include "shaders.h"

#include "fixtures.h"
#include "promptly.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True when the file loads as exactly `expected` and a zero byte after it.
bool loadsAs(const std::string& path, const std::string& expected)
{
    char* text = loadTextFile(path.c_str());
    if (!text) {
        ADD_FAILURE() << "null for " << path;
        return false;
    }
    const bool same = std::memcmp(text, expected.data(), expected.size()) == 0 && text[expected.size()] == '\0';
    if (!same)
        ADD_FAILURE() << "got \"" << std::string(text, expected.size()) << "\" expected \"" << expected << "\"";
    free(text);
    return same;
}

std::string largeText()
{
    std::string text;
    for (int line = 0; text.size() < 200000; ++line)
        text += "    gl_FragColor += vec4(" + std::to_string(line) + ".0);\n";
    return text;
}

TEST(LoadTextFile, ReturnsEveryByteFollowedByAZero)
{
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"one line", "void main() {}\n"},
        {"no final line end", "void main() {}"},
        {"CR LF line ends", "void main()\r\n{\r\n}\r\n"},
        {"lone CR", "a\rb\r"},
        {"embedded zero byte", std::string("uniform float x;\0garbage\n", 25)},
        {"leading zero byte", std::string("\0abc", 4)},
        {"UTF-8 text", "// B\xc5\x82\xc4\x85"
                       "d \xc5\x82"
                       "adowania\n"},
        {"all byte values",
         [] {
             std::string all;
             for (int i = 255; i >= 0; --i)
                 all.push_back(char(i));
             return all;
         }()},
        {"a large file", largeText()},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("shader.vert");
        writeFile(path, c.content);
        EXPECT_TRUE(loadsAs(path, c.content)) << c.what;
    }
}

TEST(LoadTextFile, ReadsTheFileAsItIsNow)
{
    // Rewritten shorter and longer between two loads of the same path.
    TempDir dir;
    const std::string path = dir.file("shader.frag");
    writeFile(path, "a much longer first version\n");
    EXPECT_TRUE(loadsAs(path, "a much longer first version\n"));
    writeFile(path, "short\n");
    EXPECT_TRUE(loadsAs(path, "short\n"));
    writeFile(path, "longer than both of the earlier versions\n");
    EXPECT_TRUE(loadsAs(path, "longer than both of the earlier versions\n"));
}

// Null for what is not a regular file. Each such test has the name that the
// OpenGL set-up tests (test_gl.cpp) and the black-box start-up table
// (test_viewer.cpp) give the same failure.

TEST(LoadTextFile, VertexFileMissing)
{
    TempDir dir;
    EXPECT_EQ(loadTextFile(dir.file("missing.vert").c_str()), nullptr);
    EXPECT_EQ(loadTextFile(dir.file("no-such-folder/a.vert").c_str()), nullptr);
    EXPECT_EQ(loadTextFile(""), nullptr);
}

TEST(LoadTextFile, VertexPathIsADirectory)
{
    TempDir dir;
    EXPECT_EQ(loadTextFile(dir.path().c_str()), nullptr);
    ASSERT_EQ(0, mkdir(dir.file("folder.vert").c_str(), 0700));
    EXPECT_EQ(loadTextFile(dir.file("folder.vert").c_str()), nullptr);
}

// Null at once, without waiting for a writer.
TEST(LoadTextFile, VertexPathIsAFifoWithoutWriter)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.vert");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    char* text = reinterpret_cast<char*>(&text);  // anything but null
    EXPECT_TRUE(finishesPromptly(fifo, [&] { text = loadTextFile(fifo.c_str()); }))
        << "loadTextFile blocked on a FIFO with no writer";
    EXPECT_EQ(text, nullptr);
    if (text && text != reinterpret_cast<char*>(&text))
        free(text);
}

}  // namespace
