// The viewer's own spin step, driven for far longer than any session: the
// angle must stay in [0, 360) and every step must turn the cube by the same
// 0.05 degrees, at the first frame and after a thousand turns alike.
#include <gtest/gtest.h>

#include <cmath>

#include "viewer.h"

namespace {

// Rounding a + 0.05 to a float below 512 is off by at most half of the
// float spacing there, 2^-15.
const double stepTolerance = std::ldexp(1.0, -16);

// Ten million frames: about 1,400 turns, some 3 to 30 hours of the viewer
// at the frame rates it reaches.
const long frames = 10000000;

TEST(Spin, StaysInRangeWithASteadyStepForTenMillionFrames)
{
    a = 0;
    long turns = 0;
    double smallestStep = 1, largestStep = 0;
    for (long frame = 0; frame < frames; ++frame) {
        const double before = a;
        advanceSpin();
        const double after = a;
        ASSERT_TRUE(std::isfinite(after)) << "frame " << frame;
        ASSERT_GE(after, 0.0) << "frame " << frame;
        ASSERT_LT(after, 360.0) << "frame " << frame;
        double step = after - before;
        if (step < 0) {
            step += 360;
            ++turns;
        }
        smallestStep = std::min(smallestStep, step);
        largestStep = std::max(largestStep, step);
        ASSERT_NEAR(step, 0.05, stepTolerance) << "frame " << frame << ", from " << before << " to " << after;
    }
    // 7,200 frames a turn, give or take the rounding.
    EXPECT_NEAR(double(turns), frames * 0.05 / 360, 2.0);
    RecordProperty("turns", int(turns));
    std::printf("%ld frames: %ld turns, steps from %.9f to %.9f degrees\n", frames, turns, smallestStep, largestStep);
}

TEST(Spin, WrapsWithoutLosingTheRemainder)
{
    // Starting just below a full turn: the step that crosses 360 lands where
    // the same step would have landed unwrapped.
    for (float start : {359.95f, 359.96f, 359.99f, 359.99997f}) {
        a = start;
        advanceSpin();
        EXPECT_GE(a, 0.0f) << "from " << start;
        EXPECT_LT(a, 360.0f) << "from " << start;
        EXPECT_NEAR(double(a), double(start) + 0.05 - 360.0, stepTolerance) << "from " << start;
    }
}

}  // namespace
