// The viewer as a user meets it: the real binary, started in a folder of its
// run-time files on a private Xvfb, judged only by its window, its standard
// output and its exit status. The same cases check the Windows build: with
// EMBOSS_WINDOWS_VIEWER naming an emboss-cube.exe, that program runs under
// Wine instead (tools/windows-check.sh).
// Google Test before Xlib, whose macros (None, Bool, ...) would break it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "display_environment.h"
#include "expected_renderer.h"
#include "fixtures.h"
#include "messages.h"
#include "process.h"
#include "shader_logs.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "xwindow.h"

namespace {

using namespace std::chrono_literals;

const std::string shaderLogPath = SHADER_LOG_PATH;
const std::string dataDir = DATA_DIR;

const char vertFile[] = "emboss_mapping.vert";
const char fragFile[] = "emboss_mapping.frag";
const char colourFile[] = "tex0.tga";
const char bumpFile[] = "tex1.tga";

const char windowTitle[] = "Teksturowanie";

// The program under test and how to read what it writes.
struct Viewer {
    std::vector<std::string> command;
    // The Windows C runtime writes every line end as CR LF.
    bool crLfLines;
    // Start-up is a fraction of a second on llvmpipe, a few seconds under
    // Wine; a failure must not hang either.
    std::chrono::seconds startupLimit;
};

Viewer viewerUnderTest()
{
    const char* exe = getenv("EMBOSS_WINDOWS_VIEWER");
    if (exe && *exe)
        return {{"/usr/bin/env", "wine", exe}, true, 15s};
    return {{VIEWER_PATH}, false, 5s};
}

const Viewer viewer = viewerUnderTest();

// The exact bytes the viewer under test writes for `text`: from the Windows
// build every line feed comes as CR LF, the C runtime's text mode.
std::string asWritten(const std::string& text)
{
    return viewer.crLfLines ? withCrLf(text) : text;
}

// Small shader sources whose fault is plain to see.
const char brokenVertex[] = "#version 110\nvoid main() { gl_Position = ftransform() }\n";
const char brokenFragment[] = "#version 110\nvoid main() { gl_FragColor = colour; }\n";
// Compiles (the function is declared) but cannot link (it is never defined).
const char unlinkableFragment[] = "#version 110\nvec4 shade();\nvoid main() { gl_FragColor = shade(); }\n";

// A 2 x 2 run-length encoded true-colour image (type 10): one packet that
// repeats one pixel four times.
std::string runLengthEncodedTga()
{
    std::string file = tgaFile(2, 2, 24, "\x83\x10\x20\x30");
    file[2] = 10;
    return file;
}

// A working folder holding copies of the shipped run-time files.
void copyRunTimeFiles(const TempDir& dir)
{
    for (const char* name : {vertFile, fragFile, colourFile, bumpFile})
        writeFile(dir.file(name), readFile(dataDir + "/" + name));
}

void remove(const TempDir& dir, const char* name)
{
    ASSERT_EQ(std::remove(dir.file(name).c_str()), 0) << name;
}

ProcessSpec viewerIn(const std::string& folder, const Environment& environment = {})
{
    return {viewer.command, folder, environment};
}

// Where the build, or the unpacked Windows download, put the program.
std::string viewerFolder()
{
    const std::string& program = viewer.command.back();
    return program.substr(0, program.find_last_of('/'));
}

// What the driver says about the pair in the folder, from a separate
// process on the same display and driver.
ShaderPairResult driverResults(const TempDir& dir)
{
    const Outcome outcome =
        runProcess({{shaderLogPath, dir.file(vertFile), dir.file(fragFile)}, "", {}}, 20s);
    ShaderPairResult result;
    EXPECT_TRUE(outcome.exited && outcome.status == 0 && parse(outcome.out, &result))
        << "shader-log: " << describe(outcome);
    return result;
}

// Start-up failures

struct StartupCase {
    const char* name;
    // Breaks the copied run-time files for the case.
    void (*breakFiles)(const TempDir& dir);
    // Poses the driver as one of this version; null for its own.
    const char* glVersion;
    // The whole expected output, or null for the driver's report of `step`.
    const char* message;
    FailingStep step;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << c.name;
}

const StartupCase startupCases[] = {
    {"VertexFileMissing", [](const TempDir& d) { remove(d, vertFile); }, nullptr, vertLoadMessage, FailingStep::none},
    {"FragmentFileMissing", [](const TempDir& d) { remove(d, fragFile); }, nullptr, fragLoadMessage, FailingStep::none},
    {"BothShaderFilesMissing",
     [](const TempDir& d) {
         remove(d, vertFile);
         remove(d, fragFile);
     },
     nullptr, vertLoadMessage, FailingStep::none},
    {"VertexPathIsADirectory",
     [](const TempDir& d) {
         remove(d, vertFile);
         ASSERT_EQ(mkdir(d.file(vertFile).c_str(), 0700), 0);
     },
     nullptr, vertLoadMessage, FailingStep::none},
    // A device is no source file, though it reads as an empty one: the null
    // device (NUL on Windows, where Wine maps it from /dev/null).
    {"VertexPathIsTheNullDevice",
     [](const TempDir& d) {
         remove(d, vertFile);
         ASSERT_EQ(symlink("/dev/null", d.file(vertFile).c_str()), 0);
     },
     nullptr, vertLoadMessage, FailingStep::none},
    // The shaders are set up before the textures are looked at.
    {"ShaderFileMissingAndNoTextures",
     [](const TempDir& d) {
         remove(d, fragFile);
         remove(d, colourFile);
         remove(d, bumpFile);
     },
     nullptr, fragLoadMessage, FailingStep::none},
    {"VertexDoesNotCompile", [](const TempDir& d) { writeFile(d.file(vertFile), brokenVertex); }, nullptr, nullptr,
     FailingStep::vertex},
    {"FragmentDoesNotCompile", [](const TempDir& d) { writeFile(d.file(fragFile), brokenFragment); }, nullptr,
     nullptr, FailingStep::fragment},
    // Only the first failure is reported.
    {"NeitherCompiles",
     [](const TempDir& d) {
         writeFile(d.file(vertFile), brokenVertex);
         writeFile(d.file(fragFile), brokenFragment);
     },
     nullptr, nullptr, FailingStep::vertex},
    {"ProgramDoesNotLink", [](const TempDir& d) { writeFile(d.file(fragFile), unlinkableFragment); }, nullptr,
     nullptr, FailingStep::link},
    {"FragmentDoesNotCompileAndNoTextures",
     [](const TempDir& d) {
         writeFile(d.file(fragFile), brokenFragment);
         remove(d, colourFile);
     },
     nullptr, nullptr, FailingStep::fragment},
    {"ColourTextureMissing", [](const TempDir& d) { remove(d, colourFile); }, nullptr, textureMessage,
     FailingStep::none},
    // The first missing image ends the run: one message, not two.
    {"BothTexturesMissing",
     [](const TempDir& d) {
         remove(d, colourFile);
         remove(d, bumpFile);
     },
     nullptr, textureMessage, FailingStep::none},
    {"BumpMapRunLengthEncoded", [](const TempDir& d) { writeFile(d.file(bumpFile), runLengthEncodedTga()); },
     nullptr, textureMessage, FailingStep::none},
    {"ColourTextureOneByteShort",
     [](const TempDir& d) {
         const std::string bytes = readFile(d.file(colourFile));
         writeFile(d.file(colourFile), bytes.substr(0, bytes.size() - 1));
     },
     nullptr, textureMessage, FailingStep::none},
    {"BumpMapIsADirectory",
     [](const TempDir& d) {
         remove(d, bumpFile);
         ASSERT_EQ(mkdir(d.file(bumpFile).c_str(), 0700), 0);
     },
     nullptr, textureMessage, FailingStep::none},
    {"NoOpenGl2", [](const TempDir&) {}, "1.5", noOpenGl2Message, FailingStep::none},
    // The version is checked before any file is looked for.
    {"NoOpenGl2AndNoFiles",
     [](const TempDir& d) {
         for (const char* name : {vertFile, fragFile, colourFile, bumpFile})
             remove(d, name);
     },
     "1.5", noOpenGl2Message, FailingStep::none},
};

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, PrintsExactlyItsMessageAndExitsWithStatus1)
{
    const StartupCase& c = GetParam();
    TempDir dir;
    copyRunTimeFiles(dir);
    ASSERT_NO_FATAL_FAILURE(c.breakFiles(dir));

    std::string expected;
    if (c.message) {
        expected = c.message;
    } else {
        const ShaderPairResult driver = driverResults(dir);
        // The fixture must fail where the case says, or it tests nothing.
        ASSERT_EQ(firstFailure(driver), c.step)
            << "the driver fails this pair at " << stepName(firstFailure(driver)) << ", not at "
            << stepName(c.step);
        expected = expectedReport(driver);
    }
    Environment environment;
    if (c.glVersion)
        environment.push_back({"MESA_GL_VERSION_OVERRIDE", c.glVersion});

    const Outcome outcome = runProcess(viewerIn(dir.path(), environment), 2 * viewer.startupLimit);

    ASSERT_FALSE(outcome.timedOut) << describe(outcome);
    ASSERT_FALSE(outcome.signaled) << describe(outcome);
    EXPECT_EQ(outcome.status, 1) << describe(outcome);
    EXPECT_EQ(outcome.out, asWritten(expected)) << describe(outcome);
    EXPECT_LT(outcome.seconds, std::chrono::duration<double>(viewer.startupLimit).count()) << describe(outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupFailure, ::testing::ValuesIn(startupCases),
                         [](const ::testing::TestParamInfo<StartupCase>& param) {
                             return std::string(param.param.name);
                         });

// A normal run

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Types the key with Shift held, for the upper-case letters.
bool typeShiftedKey(Display* display, Window window, KeySym key)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display, key);
    if (shift == 0 || code == 0)
        return false;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
    return true;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Rgb white{255, 255, 255};

// The viewer running in a folder of the shipped files, with its window
// found on the display.
class RunningViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyRunTimeFiles(dir_);
        start(dir_.path());
    }

    void start(const std::string& folder)
    {
        display_.reset(XOpenDisplay(nullptr));
        ASSERT_NE(display_, nullptr) << "cannot open the virtual display";
        viewer_ = std::make_unique<Process>(viewerIn(folder));
        const auto windowLimit = std::chrono::milliseconds(2 * viewer.startupLimit);
        window_ = waitForWindow(display_.get(), windowTitle, int(windowLimit.count()));
        ASSERT_NE(window_, Window(None)) << "no window titled \"" << windowTitle << "\" appeared\n"
                                         << describe(viewer_->wait(0ms));
    }

    // Esc ends the viewer at once, with status 0 and nothing on standard
    // output.
    void quitWithEsc()
    {
        ASSERT_TRUE(viewer_->running()) << describe(viewer_->wait(0ms));
        const auto typed = std::chrono::steady_clock::now();
        ASSERT_TRUE(typeKey(display_.get(), window_, XK_Escape));
        const Outcome outcome = viewer_->wait(10s);
        const double afterKey =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
        ASSERT_FALSE(outcome.timedOut) << "Esc did not end the viewer\n" << describe(outcome);
        EXPECT_TRUE(outcome.exited) << describe(outcome);
        EXPECT_EQ(outcome.status, 0) << describe(outcome);
        EXPECT_EQ(outcome.out, "") << describe(outcome);
        EXPECT_LT(afterKey, 3.0) << describe(outcome);
    }

    bool grab(std::string* rgb)
    {
        int width = 0, height = 0;
        if (!grabWindow(display_.get(), window_, &width, &height, rgb))
            return false;
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 400);
        return width == 400 && height == 400;
    }

    static Rgb pixel(const std::string& rgb, int x, int y)
    {
        const size_t at = (size_t(y) * 400 + size_t(x)) * 3;
        return {static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                static_cast<unsigned char>(rgb[at + 2])};
    }

    TempDir dir_;
    std::unique_ptr<Display, XDisplayCloser> display_;
    std::unique_ptr<Process> viewer_;
    Window window_ = None;
};

TEST_F(RunningViewer, OpensA400By400WindowTitledTeksturowanie)
{
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(display_.get(), window_, &width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    quitWithEsc();
}

TEST_F(RunningViewer, EscEndsItWithStatus0AndNoOutput)
{
    quitWithEsc();
}

// Where the driver's windows read back black from outside (zink on Xvfb;
// tests/drivers/gl_drivers.cmake says which), the rows that judge the
// window's picture cannot see it; the render tests check that driver's
// frames inside the process instead.
const char windowUnreadable[] =
    "this driver's window reads back black from outside the viewer (XGetImage); "
    "the render tests check its picture";

bool windowReadsBlack() { return getenv("EMBOSS_WINDOW_READS_BLACK") != nullptr; }

// Pixels that differ between two grabs of the window.
int changedPixels(const std::string& before, const std::string& after)
{
    int changed = 0;
    for (size_t at = 0; at + 3 <= std::min(before.size(), after.size()); at += 3)
        changed += before.compare(at, 3, after, at, 3) != 0;
    return changed;
}

TEST_F(RunningViewer, DrawsTheCubeOnAWhiteBackground)
{
    if (windowReadsBlack())
        GTEST_SKIP() << windowUnreadable;
    // X cannot read a window that hangs off the screen.
    placeOnScreen(display_.get(), window_);
    std::this_thread::sleep_for(1s);
    std::string rgb;
    ASSERT_TRUE(grab(&rgb));

    EXPECT_NE(pixel(rgb, 200, 200), white) << "nothing drawn in the middle";
    const int corners[4][2] = {{2, 2}, {397, 2}, {2, 397}, {397, 397}};
    for (const auto& corner : corners)
        EXPECT_EQ(pixel(rgb, corner[0], corner[1]), white) << "corner " << corner[0] << ", " << corner[1];

    // As it turns the cube covers 37 % to 41 % of the window; its bricks are
    // red: the colour texture tinted by the vertex colour (1, 0.5, 0.5).
    int covered = 0;
    double red = 0, green = 0, blue = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const Rgb c = pixel(rgb, x, y);
            if (c == white)
                continue;
            ++covered;
            red += c.r;
            green += c.g;
            blue += c.b;
        }
    const double share = covered / (400.0 * 400.0);
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.47);
    ASSERT_GT(covered, 0);
    red /= covered;
    green /= covered;
    blue /= covered;
    EXPECT_GT(red, 1.5 * green) << "mean colour " << red << ", " << green << ", " << blue;
    EXPECT_GT(red, 1.5 * blue) << "mean colour " << red << ", " << green << ", " << blue;
    EXPECT_GT(red, 60) << "too dark";
    quitWithEsc();
}

TEST_F(RunningViewer, KeepsTurningWithoutInput)
{
    if (windowReadsBlack())
        GTEST_SKIP() << windowUnreadable;
    placeOnScreen(display_.get(), window_);
    std::this_thread::sleep_for(500ms);
    std::string before, after;
    ASSERT_TRUE(grab(&before));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(grab(&after));
    EXPECT_GT(changedPixels(before, after), 0)
        << "the picture did not change in a second; the centre pixel stayed " << pixel(after, 200, 200);
    quitWithEsc();
}

// The viewer started where it was built or unpacked: the run-time files it
// needs lie beside it, the very ones in data/.
class ViewerInItsOwnFolder : public RunningViewer {
protected:
    void SetUp() override { start(viewerFolder()); }
};

TEST_F(ViewerInItsOwnFolder, FindsTheShippedRunTimeFilesBesideIt)
{
    for (const char* name : {vertFile, fragFile, colourFile, bumpFile})
        EXPECT_EQ(readFile(viewerFolder() + "/" + name), readFile(dataDir + "/" + name)) << name;
    quitWithEsc();
}

struct KeyCase {
    const char* name;
    KeySym key;
    bool shifted;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class OtherKey : public RunningViewer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OtherKey, DoesNotEndIt)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(c.shifted ? typeShiftedKey(display_.get(), window_, c.key)
                          : typeKey(display_.get(), window_, c.key));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(viewer_->running()) << "the key ended the viewer\n" << describe(viewer_->wait(0ms));
    // The same way of typing does reach it: Esc still works.
    quitWithEsc();
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKey,
                         ::testing::Values(KeyCase{"a", XK_a, false}, KeyCase{"q", XK_q, false},
                                           KeyCase{"ShiftQ", XK_q, true}, KeyCase{"Space", XK_space, false},
                                           KeyCase{"Enter", XK_Return, false},
                                           // A key without a character code.
                                           KeyCase{"Left", XK_Left, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace

// The viewer runs on the driver that this process's environment chooses; a
// child process on the same display and environment shows which one that is.
class RendererEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!getenv("EMBOSS_EXPECT_RENDERER"))
            return;
        std::string renderer;
        try {
            renderer = rendererOfAChildProcess();
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        ::testing::Test::RecordProperty("renderer", renderer);
        std::printf("renderer: %s\n", renderer.c_str());
        const std::string wrong = rendererMismatch(renderer);
        ASSERT_TRUE(wrong.empty()) << wrong;
    }
};

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A driver pose inherited from the caller would change every result.
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    ::testing::AddGlobalTestEnvironment(new RendererEnvironment);
    return RUN_ALL_TESTS();
}
