// The viewer left running on the virtual display: its resident memory must
// stay flat once the cube has shown every side, and its spin angle must stay
// in [0, 360) while the cube keeps turning. EMBOSS_SOAK_SECONDS sets the
// measured length (tools/soak.sh runs it for minutes; CTest runs a short
// one).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "viewer_run.h"

namespace {

using namespace std::chrono_literals;

int soakSeconds()
{
    const char* text = getenv("EMBOSS_SOAK_SECONDS");
    const int seconds = text ? atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

// The driver builds new rasterizer variants while the cube first turns
// through every orientation, which raises resident memory in steps during
// the first turn; after that it only moves up and down by a few hundred KiB
// as the driver's scene buffers come and go.
const double warmUpDegrees = 450;
const double warmUpAtLeastSeconds = 10;
const auto sampleEvery = 250ms;

// The bounds. Resident memory swings while frames are drawn, but a leak
// raises the lowest level it swings down to: that floor, in the last
// quarter of the measurement, may be at most floorRiseBoundKiB above the
// floor in the first quarter, and no sample may exceed the first floor by
// more than peakBoundKiB. A leak of 64 bytes a frame raises the floor by
// about a megabyte a minute at the frame rates this machine draws.
const long floorRiseBoundKiB = 512;
const long peakBoundKiB = 8192;

struct Sample {
    double seconds;
    long residentKiB;
    float degrees;
};

class Watch {
public:
    explicit Watch(ViewerRun& viewer) : viewer_(viewer), start_(std::chrono::steady_clock::now()) {}

    // One sample; the angle is checked and unwrapped on the way.
    Sample take()
    {
        Sample s;
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        EXPECT_TRUE(viewer_.running()) << "the viewer ended at " << s.seconds << " s";
        s.residentKiB = residentKiB(viewer_.pid());
        EXPECT_GT(s.residentKiB, 0);
        EXPECT_TRUE(viewer_.spin().read(&s.degrees));
        EXPECT_TRUE(std::isfinite(s.degrees)) << "at " << s.seconds << " s";
        EXPECT_GE(s.degrees, 0.0f) << "at " << s.seconds << " s";
        EXPECT_LT(s.degrees, 360.0f) << "at " << s.seconds << " s";
        if (taken_) {
            // A quarter of a second is far less than a turn at any frame
            // rate this viewer reaches, so the shorter way round is the way
            // it went.
            double step = double(s.degrees) - double(last_.degrees);
            if (step < 0) {
                step += 360;
                ++wraps_;
            }
            // A busy machine may hold a frame back past one sample; a cube
            // that stopped stands still until the guard runs out.
            if (step > 0)
                sinceTurned_ = std::make_unique<GuardedWait>(guard::viewerDrawsOn);
            EXPECT_FALSE(sinceTurned_->expired()) << "the cube stopped turning at " << s.seconds << " s";
            turned_ += step;
        }
        last_ = s;
        taken_ = true;
        return s;
    }

    double turned() const { return turned_; }
    int wraps() const { return wraps_; }

private:
    ViewerRun& viewer_;
    std::chrono::steady_clock::time_point start_;
    Sample last_{};
    bool taken_ = false;
    std::unique_ptr<GuardedWait> sinceTurned_ = std::make_unique<GuardedWait>(guard::viewerDrawsOn);
    double turned_ = 0;
    int wraps_ = 0;
};

long floorOf(std::vector<Sample>::const_iterator from, std::vector<Sample>::const_iterator to)
{
    return std::min_element(from, to, [](const Sample& x, const Sample& y) { return x.residentKiB < y.residentKiB; })
        ->residentKiB;
}

TEST(Soak, ResidentMemoryFlatAndSpinAngleInRange)
{
    const int seconds = soakSeconds();
    TempDir dir;
    copyRuntimeFiles(dir.path());
    ViewerRun viewer(dir.path());
    ASSERT_TRUE(viewer.waitForFrames(guard::viewerStartup)) << describe(viewer.end());

    Watch watch(viewer);
    Sample s = watch.take();
    {
        const GuardedWait warmingUp(guard::soakWarmUp);
        while (watch.turned() < warmUpDegrees || s.seconds < warmUpAtLeastSeconds) {
            ASSERT_FALSE(::testing::Test::HasFailure());
            ASSERT_FALSE(warmingUp.expired()) << "the cube turned only " << watch.turned() << " degrees";
            std::this_thread::sleep_for(sampleEvery);
            s = watch.take();
        }
    }
    const double warmUpSeconds = s.seconds;
    const double warmUpTurned = watch.turned();

    std::vector<Sample> samples;
    while (s.seconds < warmUpSeconds + seconds) {
        ASSERT_FALSE(::testing::Test::HasFailure());
        std::this_thread::sleep_for(sampleEvery);
        s = watch.take();
        samples.push_back(s);
    }
    ASSERT_GE(samples.size(), 8u);

    const size_t quarter = samples.size() / 4;
    const long firstFloor = floorOf(samples.begin(), samples.begin() + long(quarter));
    const long lastFloor = floorOf(samples.end() - long(quarter), samples.end());
    long peak = 0;
    for (const Sample& sample : samples)
        peak = std::max(peak, sample.residentKiB);
    const double frames = (watch.turned() - warmUpTurned) / 0.05;
    std::printf("warm-up: %.1f s, %.0f degrees; measured %d s, about %.0f frames, %d wraps in all\n"
                "resident floor %ld KiB in the first quarter, %ld KiB in the last (rise %ld KiB, bound %ld KiB); "
                "peak %ld KiB (%ld KiB above the first floor, bound %ld KiB)\n",
                warmUpSeconds, warmUpTurned, seconds, frames, watch.wraps(), firstFloor, lastFloor,
                lastFloor - firstFloor, floorRiseBoundKiB, peak, peak - firstFloor, peakBoundKiB);
    RecordProperty("floor_rise_kib", int(lastFloor - firstFloor));
    RecordProperty("peak_above_floor_kib", int(peak - firstFloor));
    RecordProperty("frames", int(frames));
    EXPECT_LE(lastFloor - firstFloor, floorRiseBoundKiB);
    EXPECT_LE(peak - firstFloor, peakBoundKiB);
    // The warm-up alone turns the cube past 360 degrees: the range checks
    // above saw the angle wrap.
    EXPECT_GE(watch.wraps(), 1);

    ASSERT_TRUE(viewer.pressEscape());
    const Outcome outcome = viewer.wait(guard::escEndsViewer);
    EXPECT_TRUE(outcome.exited && outcome.status == 0) << describe(outcome);
    EXPECT_EQ(outcome.out, "");
}

}  // namespace
