// The real viewer under valgrind memcheck on the virtual display: a few
// hundred frames, then Esc, as a user ends it. No definite leak and no
// invalid or uninitialised access may be the viewer's own (see
// memcheck_triage.h for how that is told); what the driver and the X
// libraries do to themselves is counted and shown, not failed.
// EMBOSS_LEAK_FRAMES sets the number of frames (default 300). Run by
// tools/leak-check.sh; not part of the ordinary test run, because valgrind
// makes the software renderer some fifty times slower.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "display_environment.h"
#include "fixtures.h"
#include "memcheck_triage.h"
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
    const std::string xml = dir.file("memcheck.xml");
    const std::string log = dir.file("memcheck.log");
    Process viewer(ProcessSpec{{VALGRIND_PATH, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                                "--errors-for-leak-kinds=definite", "--track-origins=yes", "--num-callers=40",
                                "--keep-debuginfo=yes", "--xml=yes", "--xml-file=" + xml, "--log-file=" + log,
                                VIEWER_PATH},
                               dir.path(),
                               {}});
    SpinProbe spin(viewer.pid(), VIEWER_PATH);

    // The angle after n frames is n x 0.05 degrees, give or take rounding.
    const float target = float(frames) * 0.05f - 0.025f;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + 20min;
    float degrees = 0;
    while ((!spin.read(&degrees) || degrees < target) && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(viewer.running()) << describe(viewer.wait(1s)) << readFile(log);
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_GE(degrees, target) << "too few frames before the deadline";
    const double drawing = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_TRUE(typeEscapeIntoViewer());
    const Outcome outcome = viewer.wait(10min);
    ASSERT_TRUE(outcome.exited) << describe(outcome);
    EXPECT_EQ(outcome.status, 0) << describe(outcome) << readFile(log);

    const MemcheckReport report = parseMemcheckXml(readFile(xml));
    ASSERT_TRUE(report.complete) << "memcheck's report was not closed:\n" << readFile(log);
    int defects = 0, ours = 0;
    for (const MemcheckError& error : report.errors) {
        if (!countsAsDefect(error))
            continue;
        ++defects;
        if (attributedTo(error, VIEWER_PATH)) {
            ++ours;
            ADD_FAILURE() << "the viewer's own:\n" << describe(error);
        } else {
            const std::string where = blamedFile(error);
            std::printf("not the viewer's (in %s): %s: %s\n", where.empty() ? "unloaded code" : where.c_str(),
                        error.kind.c_str(), error.what.c_str());
        }
    }
    std::printf("%d frames or more in %.0f s under memcheck; %d errors and definite leaks in all, %d the viewer's\n",
                frames, drawing, defects, ours);
    RecordProperty("defects_in_all", defects);
    RecordProperty("defects_of_the_viewer", ours);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    return RUN_ALL_TESTS();
}
