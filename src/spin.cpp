// The cube's spin. There is no clock: every frame turns the cube by the same
// step.
#include "spin.h"

float a = 0;
const double spinStep = 0.05;

// The step is added in double and rounded once, so the first turn's angles
// are those of a plain float accumulator. Wrapping at 360 keeps the float's
// rounding of the step, and so the speed, the same for the whole run.
void advanceSpin()
{
    a = float(a + spinStep);
    if (a >= 360.0f)
        a -= 360.0f;
}
