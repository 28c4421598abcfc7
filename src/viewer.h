// What main.cpp defines besides its entry point: the texture names, the
// GLUT callbacks and the start-up steps; and the spin, from spin.cpp, which
// the web page shares. main.cpp includes this itself, so a definition that
// drifts from it stops the build, and so do the tests that drive single
// frames through these names.
#pragma once

#include <GL/glew.h>

#include "spin.h"  // the spin angle `a`, its step and advanceSpin, shared with the web page

extern GLuint textures[2];  // 0: colour texture (unit 0), 1: bump map (unit 1)

// Light, material, depth test and both texture units switched on.
void setupScene();
// Fills both texture objects from "tex0.tga" and "tex1.tga" in the working
// directory through unit 0; exits with status 1 when an image cannot be used.
void setupTexture();

// Draws one frame at angle `a`, then advances the spin, asks for the next
// frame and shows this one.
void display();
// Viewport and projection for a drawing area of w x h, then one frame.
void reshape(int w, int h);
// Esc ends the program with status 0.
void normalKeys(unsigned char key, int x, int y);
