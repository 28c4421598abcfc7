// X11 window driving for screenshots and black-box tests: plain Xlib for
// finding and reading windows, the XTEST extension for real key presses
// (which the program cannot tell from a keyboard's).
#include "xwindow.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <thread>

namespace {

bool titled(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool match = title == name;
    XFree(name);
    return match;
}

Window findTitled(Display* display, Window parent, const std::string& title)
{
    Window root, ignored, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (titled(display, children[i], title) && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = findTitled(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

XErrorHandler handlerBeforeSearch = nullptr;

// Windows come and go while the tree is walked (Wine makes and drops helper
// windows as a program starts): one that vanished between being listed and
// being asked for its name is not the one looked for. Xlib's default handler
// would end the whole process over it.
int ignoreVanishedWindow(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    return handlerBeforeSearch(display, error);
}

XErrorHandler handlerBeforeOutliving = nullptr;

int failOnVanishedWindow(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        return 0;
    return handlerBeforeOutliving(display, error);
}

// Polls the window tree until a window titled `title` is there (`wanted`
// true) or is not (false), or `timeoutMs` passes; the last one found.
Window pollTitled(Display* display, const std::string& title, int timeoutMs, bool wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XSync(display, False);
    handlerBeforeSearch = XSetErrorHandler(ignoreVanishedWindow);
    Window window = None;
    while (true) {
        window = findTitled(display, DefaultRootWindow(display), title);
        if ((window != None) == wanted || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSync(display, False);
    XSetErrorHandler(handlerBeforeSearch);
    return window;
}

}  // namespace

Window waitForWindow(Display* display, const std::string& title, int timeoutMs)
{
    return pollTitled(display, title, timeoutMs, true);
}

bool waitForNoWindow(Display* display, const std::string& title, int timeoutMs)
{
    return pollTitled(display, title, timeoutMs, false) == None;
}

void outliveVanishedWindows()
{
    if (!handlerBeforeOutliving)
        handlerBeforeOutliving = XSetErrorHandler(failOnVanishedWindow);
}

void placeOnScreen(Display* display, Window window)
{
    XMoveWindow(display, window, 0, 0);
    XSync(display, False);
}

bool windowSize(Display* display, Window window, int* width, int* height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool typeKey(Display* display, Window window, KeySym key, KeySym modifier)
{
    const KeyCode code = XKeysymToKeycode(display, key);
    const KeyCode held = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
    if (code == 0 || (modifier != NoSymbol && held == 0))
        return false;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    if (held)
        XTestFakeKeyEvent(display, held, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (held)
        XTestFakeKeyEvent(display, held, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool grabWindow(Display* display, Window window, int* width, int* height, std::string* rgb)
{
    if (!windowSize(display, window, width, height))
        return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(*width), unsigned(*height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    rgb->resize(size_t(*width) * size_t(*height) * 3);
    size_t at = 0;
    for (int y = 0; y < *height; ++y) {
        for (int x = 0; x < *width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            (*rgb)[at++] = char((pixel & image->red_mask) >> 16);
            (*rgb)[at++] = char((pixel & image->green_mask) >> 8);
            (*rgb)[at++] = char(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

bool saveWindowPng(Display* display, Window window, const std::string& path)
{
    int width = 0, height = 0;
    std::string rgb;
    return grabWindow(display, window, &width, &height, &rgb) &&
           stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}
