// The real viewer under valgrind memcheck on the virtual display: a few
// hundred frames, then Esc, as a user ends it. Any definite leak or invalid
// or uninitialised access fails, except what driver.supp names: the OpenGL
// driver's own, which never involve the viewer's code.
// EMBOSS_LEAK_FRAMES sets the number of frames (default 300). Run by
// tools/leak-check.sh; not part of the ordinary test run, because valgrind
// makes the software renderer some fifty times slower.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fixtures.h"
#include "viewer_run.h"

namespace {

using namespace std::chrono_literals;

int framesToDraw()
{
    const char* text = getenv("EMBOSS_LEAK_FRAMES");
    const int frames = text ? atoi(text) : 0;
    // Below a full turn (7,200 frames), so the angle tells the frame count.
    return frames > 0 && frames < 7000 ? frames : 300;
}

TEST(LeakCheck, ViewerUnderMemcheckHasNoDefectOfItsOwn)
{
    const int frames = framesToDraw();
    TempDir dir;
    copyRuntimeFiles(dir.path());
    const std::string log = dir.file("memcheck.log");
    // Not a status of the viewer's own (0 or 1).
    const int memcheckFound = 99;
    Process viewer(ProcessSpec{{VALGRIND_PATH, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                                "--errors-for-leak-kinds=definite", "--track-origins=yes", "--num-callers=40",
                                // Keeps the driver's file names on its frames
                                // after it is unloaded at exit, where the
                                // suppressions look for them.
                                "--keep-debuginfo=yes", "--suppressions=" MEMCHECK_SUPPRESSIONS,
                                "--error-exitcode=" + std::to_string(memcheckFound), "--log-file=" + log, VIEWER_PATH},
                               dir.path(),
                               {}});
    SpinProbe spin(viewer.pid(), VIEWER_PATH);

    // The angle after n frames is n x 0.05 degrees, give or take rounding.
    const float target = float(frames) * 0.05f - 0.025f;
    const auto started = std::chrono::steady_clock::now();
    float degrees = 0;
    {
        const GuardedWait drawing(guard::memcheckFrames);
        while ((!spin.read(&degrees) || degrees < target) && !drawing.expired()) {
            ASSERT_TRUE(viewer.running()) << describe(viewer.end()) << readFile(log);
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_GE(degrees, target) << "too few frames before the deadline";
    const double drawing = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_TRUE(typeEscapeIntoViewer());
    const Outcome outcome = viewer.wait(guard::memcheckExit);
    ASSERT_TRUE(outcome.exited) << describe(outcome);
    const std::string text = readFile(log);
    EXPECT_EQ(outcome.status, 0) << (outcome.status == memcheckFound
                                         ? "memcheck found a defect that is not the driver's"
                                         : describe(outcome))
                                 << ":\n"
                                 << text;
    const size_t summary = text.rfind("ERROR SUMMARY");
    ASSERT_NE(summary, std::string::npos) << "memcheck's report was not finished:\n" << text;
    std::printf("%d frames or more in %.0f s under memcheck; %s", frames, drawing,
                text.substr(summary, text.find('\n', summary) + 1 - summary).c_str());
}

}  // namespace
