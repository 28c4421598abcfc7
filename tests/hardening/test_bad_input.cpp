// The real viewer, end to end, with one of its four files replaced by
// something a user could put there. Every case must end with its message on
// standard output and its exit status, within seconds and never through a
// signal; the cases that are valid must run and end with Esc. The viewer
// runs with a guard on its allocations (see alloc_trap.cpp): a request
// sized by a header that the file does not back ends it with a signal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "display_environment.h"
#include "fixtures.h"
#include "messages.h"
#include "shader_logs.h"
#include "viewer_run.h"

namespace {

using namespace std::chrono_literals;

const char* const vertFile = "emboss_mapping.vert";
const char* const fragFile = "emboss_mapping.frag";

enum class Expect {
    imageFailure,     // the image message, status 1
    vertFailure,      // the vertex file message, status 1
    fragFailure,      // the fragment file message, status 1
    compilerDecides,  // what the driver makes of the two texts: its report, or a normal run
    runs,             // starts, draws, ends with Esc: no output, status 0
};

// Within seconds: start-up is well under one on this machine. A text of tens
// of megabytes is compiled by the driver, whose time grows with the text.
const auto failureLimit = 10s;
const auto hugeTextLimit = 30s;

struct Case {
    const char* name;
    std::function<void(const TempDir&)> arrange;
    Expect expect;
    std::chrono::seconds limit = failureLimit;
};

void put(const TempDir& dir, const char* name, const std::string& bytes) { writeFile(dir.file(name), bytes); }

void replaceWithFolder(const TempDir& dir, const char* name)
{
    std::filesystem::remove(dir.file(name));
    std::filesystem::create_directory(dir.file(name));
}

void replaceWithFifo(const TempDir& dir, const char* name)
{
    std::filesystem::remove(dir.file(name));
    ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0600), 0);
}

std::string shipped(const char* name) { return readFile(std::string(DATA_DIR) + "/" + name); }

// A valid 2 x 2 image, 24 bits, with `patch` applied to its bytes.
std::string patchedTga(const std::function<void(std::string&)>& patch)
{
    std::string bytes = tgaFile(2, 2, 24, std::string(12, '\x40'));
    patch(bytes);
    return bytes;
}

std::string repeatedTo(const std::string& line, size_t size)
{
    std::string out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out += line;
    return out;
}

const size_t tensOfMegabytes = 40u << 20;

Case image(const char* name, const char* file, std::string bytes, Expect expect = Expect::imageFailure)
{
    return {name, [file, bytes](const TempDir& dir) { put(dir, file, bytes); }, expect};
}

Case header(const char* name, int offset, char value)
{
    return image(name, "tex0.tga", patchedTga([offset, value](std::string& b) { b[size_t(offset)] = value; }));
}

std::vector<Case> cases()
{
    const std::string valid = tgaFile(2, 2, 24, std::string(12, '\x40'));
    std::vector<Case> all = {
        // Every kind of image the reader refuses.
        header("IdLength1", 0, 1),
        header("ColourMapType1", 1, 1),
        header("ColourMappedType1", 2, 1),
        header("GreyscaleType3", 2, 3),
        header("RunLengthType9", 2, 9),
        header("RunLengthType10", 2, 10),
        header("RunLengthType11", 2, 11),
        header("ColourMapFirstEntry", 3, 1),
        header("ColourMapLength", 5, 1),
        header("ColourMapEntrySize", 7, 24),
        header("XOrigin", 8, 1),
        header("YOrigin", 11, 1),
        header("Depth8", 16, 8),
        header("Depth15", 16, 15),
        header("Depth16", 16, 16),
        header("Width0", 12, 0),
        header("Height0", 14, 0),
        image("Tex1RunLength", "tex1.tga", patchedTga([](std::string& b) { b[2] = 10; })),
        // Cut short at every read.
        image("Empty", "tex0.tga", ""),
        image("CutInsidePattern", "tex0.tga", valid.substr(0, 11)),
        image("CutAfterPattern", "tex0.tga", valid.substr(0, 12)),
        image("CutInsideHeader", "tex0.tga", valid.substr(0, 17)),
        image("HeaderOnly", "tex0.tga", valid.substr(0, 18)),
        image("PixelsOneByteShort", "tex0.tga", valid.substr(0, valid.size() - 1)),
        image("Tex1CutInsideHeader", "tex1.tga", valid.substr(0, 17)),
        // A header promising gigabytes on a file of a few bytes.
        image("Huge24OnTinyFile", "tex0.tga", tgaFile(65535, 65535, 24, "\x01\x02\x03\x04")),
        image("Huge32OnTinyFile", "tex0.tga", tgaFile(65535, 65535, 32, "\x01\x02\x03\x04")),
        // Not an image at all.
        image("TextWithNulByte", "tex0.tga", std::string("not an image\0but text", 21)),
        Case{"Tex1TensOfMegabytesOfJunk",
             [](const TempDir& dir) { put(dir, "tex1.tga", repeatedTo("junk bytes ", tensOfMegabytes)); },
             Expect::imageFailure},
        // Paths that are not regular files.
        {"Tex0IsAFolder", [](const TempDir& dir) { replaceWithFolder(dir, "tex0.tga"); }, Expect::imageFailure},
        {"Tex1IsAFolder", [](const TempDir& dir) { replaceWithFolder(dir, "tex1.tga"); }, Expect::imageFailure},
        {"Tex0IsAFifoWithoutWriter", [](const TempDir& dir) { replaceWithFifo(dir, "tex0.tga"); },
         Expect::imageFailure},
        {"Tex0Missing", [](const TempDir& dir) { std::filesystem::remove(dir.file("tex0.tga")); },
         Expect::imageFailure},
        {"VertIsAFolder", [](const TempDir& dir) { replaceWithFolder(dir, vertFile); }, Expect::vertFailure},
        {"FragIsAFolder", [](const TempDir& dir) { replaceWithFolder(dir, fragFile); }, Expect::fragFailure},
        {"VertIsAFifoWithoutWriter", [](const TempDir& dir) { replaceWithFifo(dir, vertFile); },
         Expect::vertFailure},
        {"FragIsAFifoWithoutWriter", [](const TempDir& dir) { replaceWithFifo(dir, fragFile); },
         Expect::fragFailure},
        {"BothShadersMissing",
         [](const TempDir& dir) {
             std::filesystem::remove(dir.file(vertFile));
             std::filesystem::remove(dir.file(fragFile));
         },
         Expect::vertFailure},
        // Shader texts the loader must hand over whole; the driver decides.
        {"VertEmpty", [](const TempDir& dir) { put(dir, vertFile, ""); }, Expect::compilerDecides},
        {"FragEmpty", [](const TempDir& dir) { put(dir, fragFile, ""); }, Expect::compilerDecides},
        {"VertNulAfterTheText",
         [](const TempDir& dir) { put(dir, vertFile, shipped(vertFile) + std::string("\0}}} not GLSL", 13)); },
         Expect::compilerDecides},
        {"FragNulCutsTheTextShort",
         [](const TempDir& dir) {
             std::string text = shipped(fragFile);
             text[text.size() / 2] = '\0';
             put(dir, fragFile, text);
         },
         Expect::compilerDecides},
        {"FragTensOfMegabytesOfComment",
         [](const TempDir& dir) {
             put(dir, fragFile, shipped(fragFile) + repeatedTo("// comment line\n", tensOfMegabytes));
         },
         Expect::compilerDecides, hugeTextLimit},
        {"VertTensOfMegabytesOfJunk",
         [](const TempDir& dir) {
             put(dir, vertFile, shipped(vertFile) + repeatedTo("junk tokens here\n", tensOfMegabytes));
         },
         Expect::compilerDecides, hugeTextLimit},
        {"CrLfLineEnds",
         [](const TempDir& dir) {
             put(dir, vertFile, withCrLf(shipped(vertFile)));
             put(dir, fragFile, withCrLf(shipped(fragFile)));
         },
         Expect::runs},
        // Valid images the reader must take whole.
        image("OddWidth24Bit", "tex0.tga", tgaFile(3, 5, 24, std::string(45, '\x7f')), Expect::runs),
        Case{"TensOfMegabytesImage",
             [](const TempDir& dir) { put(dir, "tex0.tga", tgaFile(4096, 2560, 32, std::string(40u << 20, '\x33'))); },
             Expect::runs, hugeTextLimit},
    };
    return all;
}

// The guard: in an ordinary build a preloaded library, in a sanitized one
// AddressSanitizer's own limit (nothing may be preloaded before it).
Environment guardedEnvironment()
{
#ifdef ALLOC_TRAP_PATH
    return {{"LD_PRELOAD", ALLOC_TRAP_PATH}, {"EMBOSS_ALLOC_LIMIT_MB", "256"}};
#else
    const char* options = getenv("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS", std::string(options ? options : "") +
                                 ":max_allocation_size_mb=256:allocator_may_return_null=0"}};
#endif
}

// What the driver says about the two texts now in `dir`, through the same
// driver in a separate process.
ShaderPairResult driverVerdict(const TempDir& dir)
{
    const Outcome outcome =
        runProcess({{SHADER_LOG_PATH, dir.file(vertFile), dir.file(fragFile)}, dir.path(), {}}, 120s);
    ShaderPairResult result;
    if (!outcome.exited || outcome.status != 0 || !parse(outcome.out, &result))
        ADD_FAILURE() << "shader-log: " << describe(outcome);
    return result;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, EndsWithItsMessageAndStatus)
{
    const Case& c = GetParam();
    TempDir dir;
    copyRuntimeFiles(dir.path());
    ASSERT_NO_FATAL_FAILURE(c.arrange(dir));

    Expect expect = c.expect;
    std::string expectedOut;
    if (expect == Expect::imageFailure)
        expectedOut = textureMessage;
    else if (expect == Expect::vertFailure)
        expectedOut = vertLoadMessage;
    else if (expect == Expect::fragFailure)
        expectedOut = fragLoadMessage;
    else if (expect == Expect::compilerDecides) {
        const ShaderPairResult verdict = driverVerdict(dir);
        expectedOut = expectedReport(verdict);
        expect = firstFailure(verdict) == FailingStep::none ? Expect::runs : Expect::imageFailure;
        std::printf("driver: %s\n", stepName(firstFailure(verdict)));
    }

    ViewerRun viewer(dir.path(), guardedEnvironment());
    if (expect == Expect::runs) {
        const bool drew = viewer.waitForFrames(c.limit);
        Outcome early;
        if (!drew)
            early = viewer.wait(1s);
        ASSERT_TRUE(drew) << "no frame within " << c.limit.count() << " s: " << describe(early);
        ASSERT_TRUE(viewer.pressEscape());
        const auto pressed = std::chrono::steady_clock::now();
        const Outcome outcome = viewer.wait(30s);
        const double afterEsc = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        ASSERT_TRUE(outcome.exited) << describe(outcome);
        EXPECT_EQ(outcome.status, 0) << describe(outcome);
        EXPECT_EQ(outcome.out, "");
        EXPECT_LT(afterEsc, 5.0) << "Esc took this long to end the viewer";
        std::printf("ran %.2f s, ended %.2f s after Esc\n", outcome.seconds, afterEsc);
        return;
    }

    const Outcome outcome = viewer.wait(60s);
    ASSERT_FALSE(outcome.timedOut) << describe(outcome);
    ASSERT_FALSE(outcome.signaled) << describe(outcome);
    ASSERT_TRUE(outcome.exited) << describe(outcome);
    EXPECT_EQ(outcome.status, 1) << describe(outcome);
    EXPECT_EQ(outcome.out, expectedOut);
    EXPECT_LT(outcome.seconds, double(c.limit.count())) << describe(outcome);
    std::printf("ended in %.2f s\n", outcome.seconds);
}

INSTANTIATE_TEST_SUITE_P(Viewer, BadInput, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return RUN_ALL_TESTS();
}
