// An OpenGL context for tests that call the viewer's GL code directly.
#pragma once

// Once per process: opens an unmapped 16 x 16 freeglut window on $DISPLAY,
// which makes its context current, and initialises GLEW. The driver starts
// worker threads then, so the process must not fork afterwards.
void createGlContext(const char* title);

bool glContextCreated();

// Closes the window and its connection to the display, if there is one.
void destroyGlContext();
