// Draws single frames of the viewer through its own start-up and frame code
// at a chosen spin angle, and hands back the pixels instead of showing them.
// Needs an X display (DISPLAY set); everything is read from one folder that
// holds the two shaders and the two images, as the viewer's working folder.
#pragma once

#include <string>

struct Frame {
    int width = 0;
    int height = 0;
    std::string rgb;  // tightly packed rows, top row first

    unsigned char at(int x, int y, int channel) const
    {
        return static_cast<unsigned char>(rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel)]);
    }
};

// Creates the 400 x 400 window and its context once per process, builds the
// shader program and the textures from `folder` and draws a first frame
// through the viewer's reshape.
void startViewer(const std::string& folder);

// Loads the two images of `folder` into fresh textures; shaders stay.
void reloadTextures(const std::string& folder);

// The frame the viewer draws when its spin angle is `degrees`.
Frame renderFrame(float degrees);

// The last frame the viewer showed, the size of the viewport it was drawn
// in, and how many frames it has shown since the window was made.
const Frame& lastShownFrame();
int framesShown();

// Gives the window a drawing area of width x height and waits until the X
// server has done so. Nothing is drawn and the viewer is not told: a test
// calls reshape itself, as GLUT would.
void resizeWindow(int width, int height);

bool savePng(const Frame& frame, const std::string& path);
bool loadPng(const std::string& path, Frame* frame);
