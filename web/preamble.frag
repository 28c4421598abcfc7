// What the page puts before a fragment stage (data/emboss_mapping.frag, or
// a student's) when it compiles it; the editor does not show it. The
// stage's first line, "#version 110", is left out: GLSL ES 1.00 allows no
// #version after this. GLSL ES needs a precision for floats; the desktop
// computes in 32-bit floats.
precision highp float;

// The stage's first line is line 1, so the driver's log counts lines as
// the student's file does.
#line 1
