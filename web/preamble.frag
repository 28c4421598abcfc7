// Made for the page from data/emboss_mapping.frag: this preamble, then the
// desktop's fragment stage as it is, without its #version line. GLSL ES
// needs a precision for floats; the desktop computes in 32-bit floats.
precision highp float;

// The driver's log counts lines as the desktop file does.
#line 2
