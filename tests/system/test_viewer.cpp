// The viewer as a user meets it: the real binary, started in a folder of its
// run-time files on a private Xvfb, judged only by its window, its standard
// output and its exit status; and one table of every way a start ends, with
// each run-time file broken or replaced. The same cases check the Windows
// build: with EMBOSS_WINDOWS_VIEWER naming an emboss-cube.exe, that program
// runs under Wine instead (tools/release/windows-check.sh); and the Linux
// download: with EMBOSS_ROOT_VIEWER naming its program, that program runs as
// an ordinary user in the Debian 11 root that EMBOSS_ROOT names
// (tools/release/linux-check.sh). Google Test before Xlib, whose macros
// (None, Bool, ...) would break it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "expected_renderer.h"
#include "fixtures.h"
#include "gtest_with_display.h"
#include "messages.h"
#include "process.h"
#include "shader_logs.h"
#include "viewer_probe.h"
#include "viewer_run.h"

#include <X11/Xlib.h>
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
    // The Linux build itself, not a program under Wine or in another root:
    // the spin probe can read its memory, and the allocation guard can
    // watch its requests.
    bool native;
    // The Windows C runtime writes every line end as CR LF.
    bool crLfLines;
};

Viewer viewerUnderTest()
{
    const char* exe = getenv("EMBOSS_WINDOWS_VIEWER");
    if (exe && *exe)
        return {{"/usr/bin/env", "wine", exe}, false, true};
    const char* inRoot = getenv("EMBOSS_ROOT_VIEWER");
    const char* root = getenv("EMBOSS_ROOT");
    if (inRoot && *inRoot && root && *root)
        return {{IN_ROOT_PATH, root, "user", inRoot}, false, false};
    return {{VIEWER_PATH}, true, false};
}

const Viewer viewer = viewerUnderTest();

// The exact bytes the viewer under test writes for `text`: from the Windows
// build every line feed comes as CR LF, the C runtime's text mode.
std::string asWritten(const std::string& text)
{
    return viewer.crLfLines ? withCrLf(text) : text;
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

// A normal run

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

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
        copyRuntimeFiles(dir_.path());
        start(dir_.path());
    }

    void start(const std::string& folder, const Environment& environment = {},
               const HangGuard& startup = guard::viewerStartup)
    {
        display_.reset(XOpenDisplay(nullptr));
        ASSERT_NE(display_, nullptr) << "cannot open the virtual display";
        outliveVanishedWindows();
        // The window found must be this viewer's, not the last one's.
        {
            const GuardedWait waiting(guard::earlierWindowGone);
            ASSERT_TRUE(waitForNoWindow(display_.get(), windowTitle, int(waiting.left().count())))
                << "an earlier viewer's window is still on the display";
        }
        viewer_ = std::make_unique<Process>(viewerIn(folder, environment));
        {
            const GuardedWait waiting(startup);
            window_ = waitForWindow(display_.get(), windowTitle, int(waiting.left().count()));
        }
        ASSERT_NE(window_, Window(None)) << "no window titled \"" << windowTitle << "\" appeared\n"
                                         << describe(viewer_->end());
    }

    // Esc ends the viewer, with status 0 and nothing on standard output.
    // How soon is the benchmark's figure (bench/startup_cases.sh).
    void quitWithEsc()
    {
        ASSERT_TRUE(viewer_->running()) << describe(viewer_->end());
        ASSERT_TRUE(settledForExit()) << describe(viewer_->end());
        ASSERT_TRUE(typeKey(display_.get(), window_, XK_Escape));
        const Outcome outcome = viewer_->wait(guard::escEndsViewer);
        ASSERT_FALSE(outcome.timedOut) << "Esc did not end the viewer\n" << describe(outcome);
        EXPECT_TRUE(outcome.exited) << describe(outcome);
        EXPECT_EQ(outcome.status, 0) << describe(outcome);
        EXPECT_EQ(outcome.out, "") << describe(outcome);
    }

    // Mesa 22.3's zink on lavapipe compiles the first frames' shaders on a
    // thread of its own; a process that exits in the middle of that
    // crashes in the driver, whose compiler's globals are torn down under
    // the thread. Where EMBOSS_FRAMES_BEFORE_EXIT asks for it (the zink
    // runs, tests/drivers/gl_drivers.cmake), Esc waits until the viewer has
    // drawn that many frames: the driver cannot run more than a few frames
    // behind, so its compiling is over by then.
    bool settledForExit()
    {
        const char* frames = getenv("EMBOSS_FRAMES_BEFORE_EXIT");
        if (!frames || !viewer.native)
            return true;
        const float angle = float(atoi(frames)) * 0.05f - 0.025f;
        return spinReaches([angle](float degrees) { return degrees >= angle; });
    }

    // Waits until the viewer has drawn two more frames: whatever was typed
    // into its window or done to it before has then been through its event
    // loop, which GLUT runs between frames. The Linux build's frames show in
    // its spin angle; under Wine, in its picture, the window placed on the
    // screen first. False if it ended or the guard ran out first.
    bool drawsOn()
    {
        if (!viewer.native) {
            placeOnScreen(display_.get(), window_);
            std::string picture;
            return grab(&picture) && pictureChanges(&picture) && pictureChanges(&picture);
        }
        bool first = true;
        float seen = 0;
        int changes = 0;
        return spinReaches([&](float degrees) {
            changes += !first && degrees != seen;
            first = false;
            seen = degrees;
            return changes == 2;
        });
    }

    // Polls the Linux build's spin angle until `reached` takes it; false if
    // the viewer ended or the guard ran out first.
    template <class Reached>
    bool spinReaches(Reached reached)
    {
        SpinProbe spin(viewer_->pid(), VIEWER_PATH);
        const GuardedWait waiting(guard::viewerDrawsOn);
        float degrees = 0;
        while (!spin.read(&degrees) || !reached(degrees)) {
            if (!viewer_->running() || waiting.expired())
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Waits until the window shows something other than `picture`, which it
    // then holds.
    bool pictureChanges(std::string* picture)
    {
        const GuardedWait waiting(guard::viewerDrawsOn);
        std::string now;
        while (viewer_->running() && !waiting.expired()) {
            if (!grab(&now))
                return false;
            if (now != *picture) {
                *picture = now;
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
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
const char windowUnreadable[] = "this driver's window reads back black from outside the viewer (XGetImage); "
                                "the render tests check its picture";

bool windowReadsBlack()
{
    return getenv("EMBOSS_WINDOW_READS_BLACK") != nullptr;
}

TEST_F(RunningViewer, DrawsTheCubeOnAWhiteBackground)
{
    if (windowReadsBlack())
        GTEST_SKIP() << windowUnreadable;
    // X cannot read a window that hangs off the screen.
    placeOnScreen(display_.get(), window_);
    ASSERT_TRUE(drawsOn()) << describe(viewer_->end());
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
    ASSERT_TRUE(drawsOn()) << describe(viewer_->end());
    std::string before, after;
    ASSERT_TRUE(grab(&before));
    after = before;
    EXPECT_TRUE(pictureChanges(&after)) << "the picture did not change; the centre pixel stayed "
                                        << pixel(after, 200, 200);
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
    // Held down around the key, or NoSymbol.
    KeySym modifier;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class OtherKey : public RunningViewer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(OtherKey, DoesNotEndIt)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(typeKey(display_.get(), window_, c.key, c.modifier));
    const bool drew = drawsOn();
    ASSERT_TRUE(viewer_->running()) << "the key ended the viewer\n" << describe(viewer_->end());
    ASSERT_TRUE(drew) << "the viewer stopped drawing after the key";
    // The same way of typing does reach it: Esc still works.
    quitWithEsc();
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKey,
                         ::testing::Values(KeyCase{"a", XK_a, NoSymbol}, KeyCase{"q", XK_q, NoSymbol},
                                           KeyCase{"ShiftQ", XK_q, XK_Shift_L}, KeyCase{"Space", XK_space, NoSymbol},
                                           KeyCase{"Enter", XK_Return, NoSymbol},
                                           // A key without a character code.
                                           KeyCase{"Left", XK_Left, NoSymbol}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// How a start ends, one row for every way of breaking or replacing the
// run-time files. A row named Vertex... or Fragment... is about that shader
// file, Image... about tex0.tga (the colour image, read first), BumpMap...
// about tex1.tga; the unit and OpenGL tests name the same failures alike.
// Every failure must end with exactly its output and status 1, never hang
// and never end through a signal; a start that succeeds must draw and end
// with Esc.

// The ways a start ends.
enum class Ends {
    withMessage,         // a fixed message, status 1
    withDriverReport,    // the driver's report of `step`, status 1
    asTheDriverDecides,  // the driver's report of the pair, or a normal run
    running,             // draws, then ends with Esc: no output, status 0
};

struct StartupCase {
    const char* name;
    std::function<void(const TempDir&)> breakFiles;
    Ends ends;
    const char* message = nullptr;
    FailingStep step = FailingStep::none;
    // Poses the driver as one of this version; null for its own.
    const char* glVersion = nullptr;
    // Tens of megabytes to read: the driver's time to compile a text grows
    // with it.
    bool large = false;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << c.name;
}

const HangGuard& startupGuard(const StartupCase& c)
{
    return c.large ? guard::viewerStartupLarge : guard::viewerStartup;
}

StartupCase fails(const char* name, std::function<void(const TempDir&)> breakFiles, const char* message)
{
    return {name, std::move(breakFiles), Ends::withMessage, message};
}

StartupCase failsAt(const char* name, std::function<void(const TempDir&)> breakFiles, FailingStep step)
{
    return {name, std::move(breakFiles), Ends::withDriverReport, nullptr, step};
}

StartupCase driverDecides(const char* name, std::function<void(const TempDir&)> breakFiles, bool large = false)
{
    return {name, std::move(breakFiles), Ends::asTheDriverDecides, nullptr, FailingStep::none, nullptr, large};
}

StartupCase runs(const char* name, std::function<void(const TempDir&)> breakFiles, bool large = false)
{
    return {name, std::move(breakFiles), Ends::running, nullptr, FailingStep::none, nullptr, large};
}

// Started on a driver posing as OpenGL 1.5.
StartupCase failsWithoutOpenGl2(const char* name, std::function<void(const TempDir&)> breakFiles)
{
    StartupCase c = fails(name, std::move(breakFiles), noOpenGl2Message);
    c.glVersion = "1.5";
    return c;
}

void remove(const TempDir& dir, const char* name)
{
    ASSERT_TRUE(std::filesystem::remove(dir.file(name))) << name;
}

void put(const TempDir& dir, const char* name, const std::string& bytes)
{
    writeFile(dir.file(name), bytes);
}

void replaceWithFolder(const TempDir& dir, const char* name)
{
    remove(dir, name);
    ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0) << name;
}

void replaceWithFifo(const TempDir& dir, const char* name)
{
    remove(dir, name);
    ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0600), 0) << name;
}

std::string shipped(const char* name)
{
    return readFile(dataDir + "/" + name);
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

// A valid 2 x 2 image, 24 bits.
std::string smallTga()
{
    return tgaFile(2, 2, 24, std::string(12, '\x40'));
}

// `line` repeated to at least `size` bytes.
std::string repeatedTo(const std::string& line, size_t size)
{
    std::string out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out += line;
    return out;
}

const size_t tensOfMegabytes = 40u << 20;

// The start-up tables are laid out by hand, a case to a line where one
// fits: clang-format would break each call around its lambda.
// clang-format off

// The image `file` replaced with `bytes`, refused.
StartupCase badImage(const char* name, const char* file, std::string bytes)
{
    return fails(name, [file, bytes](const TempDir& d) { put(d, file, bytes); }, textureMessage);
}

// tex0.tga replaced with the small image, one header byte changed.
StartupCase badHeader(const char* name, size_t offset, char value)
{
    std::string bytes = smallTga();
    bytes[offset] = value;
    return badImage(name, colourFile, bytes);
}

std::vector<StartupCase> startupCases()
{
    const std::string small = smallTga();
    return {
        // Shader files that cannot be read.
        fails("VertexFileMissing", [](const TempDir& d) { remove(d, vertFile); }, vertLoadMessage),
        fails("FragmentFileMissing", [](const TempDir& d) { remove(d, fragFile); }, fragLoadMessage),
        // Only the first failure is reported.
        fails("BothShaderFilesMissing",
              [](const TempDir& d) {
                  remove(d, vertFile);
                  remove(d, fragFile);
              },
              vertLoadMessage),
        fails("VertexPathIsADirectory", [](const TempDir& d) { replaceWithFolder(d, vertFile); }, vertLoadMessage),
        fails("FragmentPathIsADirectory", [](const TempDir& d) { replaceWithFolder(d, fragFile); }, fragLoadMessage),
        fails("VertexPathIsAFifoWithoutWriter", [](const TempDir& d) { replaceWithFifo(d, vertFile); },
              vertLoadMessage),
        fails("FragmentPathIsAFifoWithoutWriter", [](const TempDir& d) { replaceWithFifo(d, fragFile); },
              fragLoadMessage),
        // A device is no source file, though it reads as an empty one: the
        // null device (NUL on Windows, where Wine maps it from /dev/null).
        fails("VertexPathIsTheNullDevice",
              [](const TempDir& d) {
                  remove(d, vertFile);
                  ASSERT_EQ(symlink("/dev/null", d.file(vertFile).c_str()), 0);
              },
              vertLoadMessage),
        // The shaders are set up before the images are looked at.
        fails("FragmentFileMissingAndNoImages",
              [](const TempDir& d) {
                  remove(d, fragFile);
                  remove(d, colourFile);
                  remove(d, bumpFile);
              },
              fragLoadMessage),

        // Shader texts the driver refuses.
        failsAt("VertexDoesNotCompile", [](const TempDir& d) { put(d, vertFile, brokenVertex); }, FailingStep::vertex),
        failsAt("FragmentDoesNotCompile", [](const TempDir& d) { put(d, fragFile, brokenFragment); },
                FailingStep::fragment),
        // Only the first failure is reported.
        failsAt("NeitherCompiles",
                [](const TempDir& d) {
                    put(d, vertFile, brokenVertex);
                    put(d, fragFile, brokenFragment);
                },
                FailingStep::vertex),
        failsAt("ProgramDoesNotLink", [](const TempDir& d) { put(d, fragFile, unlinkableFragment); },
                FailingStep::link),
        failsAt("FragmentDoesNotCompileAndImageMissing",
                [](const TempDir& d) {
                    put(d, fragFile, brokenFragment);
                    remove(d, colourFile);
                },
                FailingStep::fragment),

        // Shader texts the loader must hand over whole; the driver decides.
        driverDecides("VertexFileEmpty", [](const TempDir& d) { put(d, vertFile, ""); }),
        driverDecides("FragmentFileEmpty", [](const TempDir& d) { put(d, fragFile, ""); }),
        driverDecides("VertexNulAfterTheText",
                      [](const TempDir& d) { put(d, vertFile, shipped(vertFile) + std::string("\0}}} not GLSL", 13)); }),
        driverDecides("FragmentNulCutsTheTextShort",
                      [](const TempDir& d) {
                          std::string text = shipped(fragFile);
                          text[text.size() / 2] = '\0';
                          put(d, fragFile, text);
                      }),
        driverDecides("FragmentTensOfMegabytesOfComment",
                      [](const TempDir& d) {
                          put(d, fragFile, shipped(fragFile) + repeatedTo("// comment line\n", tensOfMegabytes));
                      },
                      true),
        driverDecides("VertexTensOfMegabytesOfJunk",
                      [](const TempDir& d) {
                          put(d, vertFile, shipped(vertFile) + repeatedTo("junk tokens here\n", tensOfMegabytes));
                      },
                      true),
        runs("ShippedPairWithCrLf",
             [](const TempDir& d) {
                 put(d, vertFile, withCrLf(shipped(vertFile)));
                 put(d, fragFile, withCrLf(shipped(fragFile)));
             }),

        // Image paths that are no regular file.
        fails("ImageFileMissing", [](const TempDir& d) { remove(d, colourFile); }, textureMessage),
        // The first missing image ends the run: one message, not two.
        fails("BothImageFilesMissing",
              [](const TempDir& d) {
                  remove(d, colourFile);
                  remove(d, bumpFile);
              },
              textureMessage),
        fails("ImagePathIsADirectory", [](const TempDir& d) { replaceWithFolder(d, colourFile); }, textureMessage),
        fails("BumpMapPathIsADirectory", [](const TempDir& d) { replaceWithFolder(d, bumpFile); }, textureMessage),
        fails("ImagePathIsAFifoWithoutWriter", [](const TempDir& d) { replaceWithFifo(d, colourFile); },
              textureMessage),

        // An image the reader refuses, one cut short, and a header promising
        // gigabytes on a file of a few bytes; the other crafted images are in
        // craftedImageCases().
        badImage("BumpMapRunLengthEncoded", bumpFile, runLengthEncodedTga()),
        badImage("ImageOneByteShort", colourFile, small.substr(0, small.size() - 1)),
        badImage("ImageHuge24BitOnTinyFile", colourFile, tgaFile(65535, 65535, 24, "\x01\x02\x03\x04")),
        fails("BumpMapTensOfMegabytesOfJunk",
              [](const TempDir& d) { put(d, bumpFile, repeatedTo("junk bytes ", tensOfMegabytes)); },
              textureMessage),

        // Valid images the reader must take whole.
        runs("ImageOddWidth24Bit",
             [](const TempDir& d) { put(d, colourFile, tgaFile(3, 5, 24, std::string(45, '\x7f'))); }),
        runs("ImageTensOfMegabytes",
             [](const TempDir& d) { put(d, colourFile, tgaFile(4096, 2560, 32, std::string(40u << 20, '\x33'))); },
             true),

        // OpenGL 2.0 is checked before any file is looked for.
        failsWithoutOpenGl2("NoOpenGl2", [](const TempDir&) {}),
        failsWithoutOpenGl2("NoOpenGl2AndNoFiles",
                            [](const TempDir& d) {
                                for (const char* name : {vertFile, fragFile, colourFile, bumpFile})
                                    remove(d, name);
                            }),
    };
}

// Every other kind of image the reader refuses, and every read it can be cut
// short at. The reader's unit tests, in the quick run, refuse every such
// header and every cut length; these rows check that the whole program
// reports them alike, and are left to the hardening run.
std::vector<StartupCase> craftedImageCases()
{
    const std::string small = smallTga();
    return {
        badHeader("ImageIdLength1", 0, 1),
        badHeader("ImageColourMapType1", 1, 1),
        badHeader("ImageType1ColourMapped", 2, 1),
        badHeader("ImageType3Greyscale", 2, 3),
        badHeader("ImageType9RunLength", 2, 9),
        badHeader("ImageType10RunLength", 2, 10),
        badHeader("ImageType11RunLength", 2, 11),
        badHeader("ImageColourMapFirstEntry", 3, 1),
        badHeader("ImageColourMapLength", 5, 1),
        badHeader("ImageColourMapEntrySize", 7, 24),
        badHeader("ImageXOrigin", 8, 1),
        badHeader("ImageYOrigin", 11, 1),
        badHeader("ImageDepth8", 16, 8),
        badHeader("ImageDepth15", 16, 15),
        badHeader("ImageDepth16", 16, 16),
        badHeader("ImageWidth0", 12, 0),
        badHeader("ImageHeight0", 14, 0),
        badImage("BumpMapType10RunLength", bumpFile, [&small] {
            std::string bytes = small;
            bytes[2] = 10;
            return bytes;
        }()),
        badImage("ImageEmpty", colourFile, ""),
        badImage("ImageCutInsideFirstTwelveBytes", colourFile, small.substr(0, 11)),
        badImage("ImageCutAfterFirstTwelveBytes", colourFile, small.substr(0, 12)),
        badImage("ImageCutInsideHeader", colourFile, small.substr(0, 17)),
        badImage("ImageHeaderOnly", colourFile, small.substr(0, 18)),
        fails("ShippedImageOneByteShort",
              [](const TempDir& d) {
                  const std::string bytes = readFile(d.file(colourFile));
                  put(d, colourFile, bytes.substr(0, bytes.size() - 1));
              },
              textureMessage),
        badImage("BumpMapCutInsideHeader", bumpFile, small.substr(0, 17)),
        badImage("ImageHuge32BitOnTinyFile", colourFile, tgaFile(65535, 65535, 32, "\x01\x02\x03\x04")),
        // Not an image at all.
        badImage("ImageIsText", colourFile, std::string("not an image\0but text", 21)),
    };
}
// clang-format on

// What the driver says about the pair in the folder, from a separate
// process on the same display and driver. A text of tens of megabytes takes
// it seconds.
ShaderPairResult driverResults(const TempDir& dir)
{
    const Outcome outcome =
        runProcess({{shaderLogPath, dir.file(vertFile), dir.file(fragFile)}, "", {}}, guard::driverReport);
    ShaderPairResult result;
    EXPECT_TRUE(outcome.exited && outcome.status == 0 && parse(outcome.out, &result))
        << "shader-log: " << describe(outcome);
    return result;
}

// A guard on the viewer's allocations: a request sized by a header that the
// file does not back ends it with a signal, which the test sees. In an
// ordinary build a preloaded library (hardening/alloc_trap.cpp), in a
// sanitized one AddressSanitizer's own limit (nothing may be preloaded
// ahead of it). Neither reaches a Windows program's allocations under Wine.
Environment allocationGuard()
{
    if (!viewer.native)
        return {};
#ifdef ALLOC_TRAP_PATH
    return {{"LD_PRELOAD", ALLOC_TRAP_PATH}, {"EMBOSS_ALLOC_LIMIT_MB", "256"}};
#else
    const char* options = getenv("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS",
             std::string(options ? options : "") + ":max_allocation_size_mb=256:allocator_may_return_null=0"}};
#endif
}

// Each case in a folder of its own, the viewer started there by the test.
class Startup : public RunningViewer, public ::testing::WithParamInterface<StartupCase> {
protected:
    void SetUp() override {}
};

TEST_P(Startup, EndsWithExactlyItsOutputAndStatus)
{
    const StartupCase& c = GetParam();
    copyRuntimeFiles(dir_.path());
    ASSERT_NO_FATAL_FAILURE(c.breakFiles(dir_));

    bool running = c.ends == Ends::running;
    std::string expected = c.message ? c.message : "";
    if (c.ends == Ends::withDriverReport || c.ends == Ends::asTheDriverDecides) {
        const ShaderPairResult driver = driverResults(dir_);
        // A fixture that the driver does not fail where the case says tests
        // nothing.
        if (c.ends == Ends::withDriverReport)
            ASSERT_EQ(firstFailure(driver), c.step)
                << "the driver fails this pair at " << stepName(firstFailure(driver)) << ", not at "
                << stepName(c.step);
        else
            std::printf("driver: %s\n", stepName(firstFailure(driver)));
        running = firstFailure(driver) == FailingStep::none;
        expected = expectedReport(driver);
    }
    Environment environment = allocationGuard();
    if (c.glVersion)
        environment.push_back({"MESA_GL_VERSION_OVERRIDE", c.glVersion});
    // Each wait is a hang guard; how long a start takes, with these files,
    // is the benchmark's figure (bench/startup_cases.sh).
    const HangGuard& startup = startupGuard(c);

    if (running) {
        ASSERT_NO_FATAL_FAILURE(start(dir_.path(), environment, startup));
        // The Linux build's first frame shows in its spin angle; under Wine
        // the window that came up is all there is to see.
        if (viewer.native) {
            SpinProbe spin(viewer_->pid(), VIEWER_PATH);
            ASSERT_TRUE(waitForFirstFrame(*viewer_, spin, startup)) << "no frame\n" << describe(viewer_->end());
        }
        quitWithEsc();
        return;
    }

    const Outcome outcome = runProcess(viewerIn(dir_.path(), environment), startup);
    ASSERT_FALSE(outcome.timedOut) << describe(outcome);
    ASSERT_FALSE(outcome.signaled) << describe(outcome);
    ASSERT_TRUE(outcome.exited) << describe(outcome);
    EXPECT_EQ(outcome.status, 1) << describe(outcome);
    EXPECT_EQ(outcome.out, asWritten(expected)) << describe(outcome);
}

std::string caseName(const ::testing::TestParamInfo<StartupCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Startup, ::testing::ValuesIn(startupCases()), caseName);
INSTANTIATE_TEST_SUITE_P(CraftedImages, Startup, ::testing::ValuesIn(craftedImageCases()), caseName);

}  // namespace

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

namespace {
const AlsoOnTheDisplay<RendererEnvironment> rendererCheck;
}  // namespace
