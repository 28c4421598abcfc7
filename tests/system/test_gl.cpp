// The viewer's OpenGL code against a real driver (Mesa on a private Xvfb):
// TGA uploads read back from the texture, and the shader set-up, whose
// failures end the process and so run in forked children.
//
// Every test here runs in its own process under CTest. The failure tests
// fork, which is only safe before this process has made a context (the
// driver's threads would not survive into the child): their suite comes
// first in this file so that a plain run of the whole program forks before
// the context tests create one, and they refuse to fork after it.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "Targa.h"
#include "fixtures.h"
#include "messages.h"
#include "gl_context.h"
#include "gl_environment.h"
#include "gtest_with_display.h"
#include "process.h"
#include "shader_logs.h"
#include "shaders.h"

namespace {

const std::string dataDir = DATA_DIR;

// Small shader sources whose fault is plain to see.
const std::string goodVertex = "#version 110\nvoid main() { gl_Position = ftransform(); }\n";
const std::string goodFragment = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";
// A missing semicolon.
const std::string brokenVertex = "#version 110\nvoid main() { gl_Position = ftransform() }\n";
// An undeclared variable.
const std::string brokenFragment = "#version 110\nvoid main() { gl_FragColor = colour; }\n";
// Compiles (the function is declared) but cannot link (it is never defined).
const std::string unlinkableFragment = "#version 110\nvec4 shade();\nvoid main() { gl_FragColor = shade(); }\n";

// Names each case of a table after its `name` field.
struct ByName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};
const ByName byName;

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Shader set-up failures: each ends the process, so each runs in a child
// that makes its own context. The child also builds the same sources on
// fresh objects and sends the driver's logs back, so that the expected
// report is the driver's exact text. A case has the name that the text
// loader's tests and the black-box start-up table (test_viewer.cpp) give
// the same failure.

// How a shader source file is laid out for one case.
enum class Source { missing, directory, good, broken, unlinkable, empty };

struct FailureCase {
    const char* name;
    Source vertex;
    Source fragment;
    // Either a fixed message, or (when null) the report of `step`.
    const char* message;
    FailingStep step;
};

std::string sourceText(Source source, bool vertex)
{
    switch (source) {
    case Source::good:
        return vertex ? goodVertex : goodFragment;
    case Source::broken:
        return vertex ? brokenVertex : brokenFragment;
    case Source::unlinkable:
        return vertex ? goodVertex : unlinkableFragment;
    default:
        return "";
    }
}

void layOut(const std::string& path, Source source, bool vertex)
{
    if (source == Source::missing)
        return;
    if (source == Source::directory) {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        return;
    }
    writeFile(path, sourceText(source, vertex));
}

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShaderSetupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ShaderSetupFailure, PrintsTheFirstFailureAndExitsWithStatus1)
{
    ASSERT_FALSE(glContextCreated())
        << "an OpenGL context exists in this process, so it must not fork: run this test alone";
    const FailureCase& c = GetParam();
    TempDir dir;
    const std::string vertPath = dir.file("shader.vert");
    const std::string fragPath = dir.file("shader.frag");
    ASSERT_NO_FATAL_FAILURE(layOut(vertPath, c.vertex, true));
    ASSERT_NO_FATAL_FAILURE(layOut(fragPath, c.fragment, false));
    const bool wantLogs = c.message == nullptr;

    const Outcome outcome = runInChild(
        [&](int reportFd) {
            createGlContext("shader-setup-child");
            if (wantLogs)
                writeAll(reportFd, serialize(buildShaderPair(readFile(vertPath), readFile(fragPath))));
            close(reportFd);
            setupShaders(vertPath.c_str(), fragPath.c_str());
        },
        guard::openGlChild);

    ASSERT_FALSE(outcome.timedOut) << describe(outcome);
    ASSERT_TRUE(outcome.exited) << describe(outcome);
    EXPECT_EQ(outcome.status, 1) << describe(outcome);

    std::string expected;
    if (wantLogs) {
        ShaderPairResult driver;
        ASSERT_TRUE(parse(outcome.report, &driver)) << describe(outcome);
        // The fixture must fail where the case says, or it tests nothing.
        ASSERT_EQ(firstFailure(driver), c.step) << "the driver fails this pair at " << stepName(firstFailure(driver))
                                                << ", not at " << stepName(c.step) << "\n"
                                                << outcome.report;
        expected = expectedReport(driver);
    } else {
        expected = c.message;
    }
    EXPECT_EQ(outcome.out, expected) << describe(outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderSetupFailure,
    ::testing::Values(
        FailureCase{"VertexFileMissing", Source::missing, Source::good, vertLoadMessage, FailingStep::none},
        FailureCase{"FragmentFileMissing", Source::good, Source::missing, fragLoadMessage, FailingStep::none},
        // Only the first failure is reported.
        FailureCase{"BothShaderFilesMissing", Source::missing, Source::missing, vertLoadMessage, FailingStep::none},
        FailureCase{"VertexPathIsADirectory", Source::directory, Source::good, vertLoadMessage, FailingStep::none},
        FailureCase{"FragmentPathIsADirectory", Source::good, Source::directory, fragLoadMessage, FailingStep::none},
        // A vertex file that loads does not hide a fragment file that does not,
        // even when the vertex source would not compile.
        FailureCase{"BrokenVertexAndFragmentMissing", Source::broken, Source::missing, fragLoadMessage,
                    FailingStep::none},
        FailureCase{"VertexDoesNotCompile", Source::broken, Source::good, nullptr, FailingStep::vertex},
        FailureCase{"FragmentDoesNotCompile", Source::good, Source::broken, nullptr, FailingStep::fragment},
        FailureCase{"NeitherCompiles", Source::broken, Source::broken, nullptr, FailingStep::vertex},
        FailureCase{"ProgramDoesNotLink", Source::good, Source::unlinkable, nullptr, FailingStep::link},
        // An empty file is read fine, and the compiler refuses it.
        FailureCase{"VertexFileEmpty", Source::empty, Source::good, nullptr, FailingStep::vertex}),
    byName);

// Tests with a context in this process.

class GlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createGlContext("gl-test");
        ASSERT_TRUE(GLEW_VERSION_2_0) << "the driver under test must offer OpenGL 2.0";
        glActiveTexture(GL_TEXTURE0);
    }
};

// Texture tests: a fresh texture object bound on unit 0 for each test.
struct Image;

class TextureTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
    }
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture_);
    }

    static GLint parameter(GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    static GLint levelParameter(GLint level, GLenum name)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }
    static GLint envMode()
    {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        return value;
    }
    static GLint unpackAlignment()
    {
        GLint value = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
        return value;
    }
    // Level `level` of the bound texture as tightly packed RGBA rows, row 0
    // (t = 0) first.
    static std::string readRgba(GLint level)
    {
        const GLint width = levelParameter(level, GL_TEXTURE_WIDTH);
        const GLint height = levelParameter(level, GL_TEXTURE_HEIGHT);
        std::string rgba(size_t(width) * size_t(height) * 4, '\0');
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, &rgba[0]);
        return rgba;
    }

    // State that the loaders must replace, so that a loader that leaves it
    // alone is caught: no value here is what a loader sets.
    static void setForeignState()
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    }

    static bool loadOverForeignState(const Image& image, bool (*load)(const char*));

    GLuint texture_ = 0;
};

// A test image: its pixels in file order (BGR or BGRA, first file row
// first), and the RGBA texels OpenGL must then hold, row 0 first.
struct Image {
    std::string file;
    std::string rgba;
};

Image makeImage(unsigned width, unsigned height, unsigned bpp, unsigned char descriptor = 0)
{
    const unsigned bytes = bpp / 8;
    std::string pixels, rgba;
    for (unsigned i = 0; i < width * height; ++i) {
        // Every channel of every pixel differs from its neighbours, so a
        // swapped channel, a shifted row or a wrong stride all show.
        const unsigned char b = static_cast<unsigned char>(17 + 29 * i);
        const unsigned char g = static_cast<unsigned char>(101 + 53 * i);
        const unsigned char r = static_cast<unsigned char>(211 + 71 * i);
        const unsigned char alpha = static_cast<unsigned char>(3 + 37 * i);
        pixels += char(b);
        pixels += char(g);
        pixels += char(r);
        if (bytes == 4)
            pixels += char(alpha);
        rgba += char(r);
        rgba += char(g);
        rgba += char(b);
        rgba += char(bytes == 4 ? alpha : 255);
    }
    return {tgaFile(width, height, bpp, pixels, descriptor), rgba};
}

// Hands the image to `load` as a file of its own, over state the loader must
// replace.
bool TextureTest::loadOverForeignState(const Image& image, bool (*load)(const char*))
{
    TempDir dir;
    writeFile(dir.file("image.tga"), image.file);
    setForeignState();
    return load(dir.file("image.tga").c_str());
}

// LoadTGATexture on images it accepts

struct UploadCase {
    const char* name;
    unsigned width;
    unsigned height;
    unsigned bpp;
    unsigned char descriptor;
};

void PrintTo(const UploadCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextureUpload : public TextureTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(TextureUpload, TexelsFormatAndSamplingStateAreThoseOfTheFile)
{
    const UploadCase& c = GetParam();
    const Image image = makeImage(c.width, c.height, c.bpp, c.descriptor);
    ASSERT_TRUE(loadOverForeignState(image, LoadTGATexture));

    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), GLint(c.width));
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), GLint(c.height));
    EXPECT_EQ(readRgba(0), image.rgba) << "texels differ from the file's, row 0 = first file row";
    EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 0) << "only level 0 is filled";

    const GLint internal = levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    if (c.bpp == 24) {
        EXPECT_TRUE(internal == 3 || internal == GL_RGB) << "internal format " << internal;
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    } else {
        EXPECT_TRUE(internal == 4 || internal == GL_RGBA) << "internal format " << internal;
        EXPECT_GT(levelParameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    }

    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(envMode(), GL_MODULATE);
    const bool rowsOfWholeWords = c.width * (c.bpp / 8) % 4 == 0;
    EXPECT_EQ(unpackAlignment(), rowsOfWholeWords ? 4 : 1);
}

INSTANTIATE_TEST_SUITE_P(Images, TextureUpload,
                         ::testing::Values(UploadCase{"Rgb4x2", 4, 2, 24, 0},
                                           // Rows of 15 and 3 bytes: not a whole number of words.
                                           UploadCase{"Rgb5x3", 5, 3, 24, 0}, UploadCase{"Rgb1x4", 1, 4, 24, 0},
                                           UploadCase{"Rgba3x2", 3, 2, 32, 0}, UploadCase{"Rgba5x3", 5, 3, 32, 0},
                                           // The origin bit does not turn the rows round.
                                           UploadCase{"Rgb2x3TopLeftOrigin", 2, 3, 24, 0x20},
                                           UploadCase{"Rgba2x3TopLeftOrigin", 2, 3, 32, 0x28}),
                         byName);

// LoadTGAMipmap

class MipmapUpload : public TextureTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(MipmapUpload, FillsEveryLevelDownTo1x1AndLeavesTheTextureEnvironmentAlone)
{
    const UploadCase& c = GetParam();
    const Image image = makeImage(c.width, c.height, c.bpp, c.descriptor);
    ASSERT_TRUE(loadOverForeignState(image, LoadTGAMipmap));

    // Power-of-two sizes, so the chain starts at the image itself and halves
    // each side (never below 1) down to 1 x 1.
    GLint level = 0;
    for (unsigned w = c.width, h = c.height;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), GLint(w));
        EXPECT_EQ(levelParameter(level, GL_TEXTURE_HEIGHT), GLint(h));
        if (c.bpp == 24)
            EXPECT_EQ(levelParameter(level, GL_TEXTURE_ALPHA_SIZE), 0);
        else
            EXPECT_GT(levelParameter(level, GL_TEXTURE_ALPHA_SIZE), 0);
        if (w == 1 && h == 1)
            break;
    }
    EXPECT_EQ(levelParameter(level + 1, GL_TEXTURE_WIDTH), 0) << "no level past 1 x 1";
    EXPECT_EQ(readRgba(0), image.rgba) << "level 0 differs from the file";

    // The 1 x 1 level is the image's mean colour, give or take the rounding
    // of each halving step.
    const std::string last = readRgba(level);
    ASSERT_EQ(last.size(), 4u);
    for (int channel = 0; channel < 4; ++channel) {
        double sum = 0;
        for (size_t i = size_t(channel); i < image.rgba.size(); i += 4)
            sum += static_cast<unsigned char>(image.rgba[i]);
        const double mean = sum / (c.width * c.height);
        EXPECT_NEAR(static_cast<unsigned char>(last[size_t(channel)]), mean, 3.0) << "channel " << channel;
    }

    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(envMode(), GL_REPLACE) << "the texture environment belongs to the caller";
}

INSTANTIATE_TEST_SUITE_P(Images, MipmapUpload,
                         ::testing::Values(UploadCase{"Rgb8x2", 8, 2, 24, 0},
                                           // Rows of 6 bytes: read with the wrong alignment, level 0
                                           // would come out sheared.
                                           UploadCase{"Rgb2x8", 2, 8, 24, 0}, UploadCase{"Rgba4x4", 4, 4, 32, 0},
                                           UploadCase{"Rgba1x1", 1, 1, 32, 0}),
                         byName);

// Files both loaders refuse, each under the name that the TGA reader's tests
// and the black-box start-up table give the same failure.

struct RejectCase {
    const char* name;
    // Lays out "image.tga" in the folder (or leaves it out).
    void (*make)(const TempDir& dir);
};

std::string withByte(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

const RejectCase rejectCases[] = {
    {"ImageFileMissing", [](const TempDir&) {}},
    {"ImagePathIsADirectory", [](const TempDir& dir) { ASSERT_EQ(mkdir(dir.file("image.tga").c_str(), 0700), 0); }},
    // A FIFO with no writer: refused at once, not waited on.
    {"ImagePathIsAFifoWithoutWriter",
     [](const TempDir& dir) { ASSERT_EQ(mkfifo(dir.file("image.tga").c_str(), 0600), 0); }},
    {"ImageEmpty", [](const TempDir& dir) { writeFile(dir.file("image.tga"), ""); }},
    {"ImageCutAfterFirstTwelveBytes",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), makeImage(2, 2, 24).file.substr(0, 12)); }},
    {"ImageHeaderOnly",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), makeImage(2, 2, 24).file.substr(0, 18)); }},
    {"ImageOneByteShort",
     [](const TempDir& dir) {
         const std::string file = makeImage(4, 4, 24).file;
         writeFile(dir.file("image.tga"), file.substr(0, file.size() - 1));
     }},
    {"ImageType10RunLength",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), withByte(makeImage(2, 2, 24).file, 2, 10)); }},
    {"ImageType1ColourMapped",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), withByte(makeImage(2, 2, 24).file, 2, 1)); }},
    {"ImageIdLength1",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), withByte(makeImage(2, 2, 24).file, 0, 1)); }},
    {"ImageDepth16",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), tgaFile(2, 2, 16, std::string(8, '\x55'))); }},
    {"ImageWidth0",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), tgaFile(0, 2, 24, std::string(12, '\x55'))); }},
    {"ImageHeight0",
     [](const TempDir& dir) { writeFile(dir.file("image.tga"), tgaFile(2, 0, 32, std::string(16, '\x55'))); }},
};

using Loader = bool (*)(const char*);

struct LoaderCase {
    const char* name;
    Loader load;
};

const LoaderCase loaders[] = {{"LoadTGATexture", LoadTGATexture}, {"LoadTGAMipmap", LoadTGAMipmap}};

void PrintTo(const LoaderCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RejectedFile : public TextureTest, public ::testing::WithParamInterface<std::tuple<LoaderCase, RejectCase>> {};

TEST_P(RejectedFile, ReturnsFalseAndTouchesNoOpenGlState)
{
    const LoaderCase& loader = std::get<0>(GetParam());
    const RejectCase& file = std::get<1>(GetParam());
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(file.make(dir));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

    EXPECT_FALSE(loader.load(dir.file("image.tga").c_str()));

    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 0) << "the texture got an image";
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(envMode(), GL_REPLACE);
    EXPECT_EQ(unpackAlignment(), 8);
}

INSTANTIATE_TEST_SUITE_P(Files, RejectedFile,
                         ::testing::Combine(::testing::ValuesIn(loaders), ::testing::ValuesIn(rejectCases)),
                         [](const ::testing::TestParamInfo<std::tuple<LoaderCase, RejectCase>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

// SetupShaders on sources that build

struct ShaderPairCase {
    const char* name;
    std::string vertex;
    std::string fragment;
    // Whether the pair uses the samplers, so that their locations exist.
    bool samplers;
};

std::vector<ShaderPairCase> shaderPairCases()
{
    const std::string vertex = readFile(dataDir + "/emboss_mapping.vert");
    const std::string fragment = readFile(dataDir + "/emboss_mapping.frag");
    return {
        {"ShippedPair", vertex, fragment, true},
        {"ShippedPairWithCrLf", withCrLf(vertex), withCrLf(fragment), true},
        // Samplers the pair does not have are no failure.
        {"PairWithoutSamplers", goodVertex, goodFragment, false},
    };
}

void PrintTo(const ShaderPairCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShaderSetup : public GlTest, public ::testing::WithParamInterface<ShaderPairCase> {};

TEST_P(ShaderSetup, InstallsTheLinkedProgramWithSamplersOnUnits0And1)
{
    const ShaderPairCase& c = GetParam();
    TempDir dir;
    writeFile(dir.file("pair.vert"), c.vertex);
    writeFile(dir.file("pair.frag"), c.fragment);
    glUseProgram(0);

    setupShaders(dir.file("pair.vert").c_str(), dir.file("pair.frag").c_str());

    ASSERT_NE(shaderProg, 0u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), shaderProg);
    GLint linked = 0;
    glGetProgramiv(shaderProg, GL_LINK_STATUS, &linked);
    EXPECT_NE(linked, 0);

    GLint type = 0;
    glGetShaderiv(shaderVert, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_VERTEX_SHADER);
    glGetShaderiv(shaderFrag, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
    GLuint attached[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(shaderProg, 4, &count, attached);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE((attached[0] == shaderVert && attached[1] == shaderFrag) ||
                (attached[0] == shaderFrag && attached[1] == shaderVert));

    const GLint tex0 = glGetUniformLocation(shaderProg, "tex0");
    const GLint bumpMap = glGetUniformLocation(shaderProg, "bumpMap");
    if (c.samplers) {
        ASSERT_NE(tex0, -1);
        ASSERT_NE(bumpMap, -1);
        GLint unit = -1;
        glGetUniformiv(shaderProg, tex0, &unit);
        EXPECT_EQ(unit, 0);
        glGetUniformiv(shaderProg, bumpMap, &unit);
        EXPECT_EQ(unit, 1);
    } else {
        EXPECT_EQ(tex0, -1);
        EXPECT_EQ(bumpMap, -1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShaderSetup, ::testing::ValuesIn(shaderPairCases()), byName);

// The window a test made closes before the display goes.
const AlsoOnTheDisplay<GlContextEnvironment> glContext;

}  // namespace
