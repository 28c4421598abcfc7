// snapshot TITLE SECONDS OUTPUT.png [--quit]
// Waits for the window titled TITLE, lets it run for SECONDS, saves its
// pixels to OUTPUT.png and, with --quit, types Esc into it. The run script
// uses it to show the viewer on a machine without a display.
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "xwindow.h"

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--quit") != 0)) {
        std::fprintf(stderr, "usage: %s TITLE SECONDS OUTPUT.png [--quit]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "snapshot: cannot open the display\n");
        return 1;
    }
    const Window window = waitForWindow(display, argv[1], 30000);
    if (window == None) {
        std::fprintf(stderr, "snapshot: no window titled \"%s\" appeared\n", argv[1]);
        return 1;
    }
    placeOnScreen(display, window);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[2])));
    const bool saved = saveWindowPng(display, window, argv[3]);
    if (!saved)
        std::fprintf(stderr, "snapshot: cannot save %s\n", argv[3]);
    if (argc == 5)
        typeKey(display, window, XK_Escape);
    XCloseDisplay(display);
    return saved ? 0 : 1;
}
