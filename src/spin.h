// The cube's spin, the same for the desktop viewer and the web page: the
// angle and the step that every frame drawn adds to it.
#pragma once

extern float a;                // spin angle in degrees, kept in [0, 360)
extern const double spinStep;  // degrees per frame drawn

// Adds one spin step to `a`, wrapping at 360.
void advanceSpin();
