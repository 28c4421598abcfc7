// The viewer's own set-up and display callback run here unchanged; only the
// buffer swap is replaced, so that the back buffer is read just before the
// frame would be shown.
#include "frame_renderer.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <stdexcept>

#include "hang_guards.h"
#include "shaders.h"
#include "viewer.h"

namespace {

const int windowSize = 400;
Frame captured;
int swaps = 0;

void inFolder(const std::string& folder, void (*step)())
{
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder);
    step();
    if (chdir(previous) != 0)
        throw std::runtime_error("cannot go back to " + std::string(previous));
}

void buildShaders()
{
    setupShaders("emboss_mapping.vert", "emboss_mapping.frag");
}

// What GLUT would draw on its own while it handles a resize: nothing. The
// tests call the viewer's callbacks themselves.
void drawNothing() {}

}  // namespace

// Stands in for freeglut's: reads the finished frame (bottom row first in
// OpenGL) over the viewport that reshape set, and turns it top row first.
extern "C" void glutSwapBuffers()
{
    ++swaps;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    captured.width = width;
    captured.height = height;
    std::string bottomUp(size_t(width) * size_t(height) * 3, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    captured.rgb.resize(bottomUp.size());
    const size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        captured.rgb.replace(size_t(y) * row, row, bottomUp, size_t(height - 1 - y) * row, row);
}

void startViewer(const std::string& folder)
{
    static bool started = false;
    if (started)
        throw std::logic_error("the viewer's window exists already");
    started = true;
    int argc = 1;
    char name[] = "frame-renderer";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowSize, windowSize);
    glutCreateWindow("Teksturowanie");
    glewInit();
    if (!glewIsSupported("GL_VERSION_2_0"))
        throw std::runtime_error("no OpenGL 2.0 on this display");
    inFolder(folder, buildShaders);
    inFolder(folder, setupTexture);
    setupScene();
    reshape(windowSize, windowSize);
}

void reloadTextures(const std::string& folder)
{
    inFolder(folder, setupTexture);
}

Frame renderFrame(float degrees)
{
    a = degrees;
    display();
    return captured;
}

const Frame& lastShownFrame()
{
    return captured;
}

int framesShown()
{
    return swaps;
}

void resizeWindow(int width, int height)
{
    glutDisplayFunc(drawNothing);
    glutReshapeWindow(width, height);
    const GuardedWait resizing(guard::windowResize);
    while (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height) {
        if (resizing.expired())
            throw std::runtime_error("the window did not take its new size");
        glutMainLoopEvent();
        usleep(1000);
    }
    // Mesa's software driver takes the window's new size for its buffers
    // only after a real swap, which the stand-in above never makes.
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

bool savePng(const Frame& frame, const std::string& path)
{
    return stbi_write_png(path.c_str(), frame.width, frame.height, 3, frame.rgb.data(), frame.width * 3) != 0;
}

bool loadPng(const std::string& path, Frame* frame)
{
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &frame->width, &frame->height, &channels, 3);
    if (!pixels)
        return false;
    frame->rgb.assign(reinterpret_cast<const char*>(pixels), size_t(frame->width) * size_t(frame->height) * 3);
    stbi_image_free(pixels);
    return true;
}
