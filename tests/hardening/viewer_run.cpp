/*
 * Starts the viewer in a prepared folder, watches its spin angle to learn when it draws, and ends
 * it by a typed key. The folder must be filled before a ViewerRun is constructed, since
 * construction starts the process.
 */
#include "viewer_run.h"

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "xwindow.h"

namespace {
const char* const runtimeFiles[] = {"emboss_mapping.vert", "emboss_mapping.frag", "tex0.tga", "tex1.tga"};
}

void copyRuntimeFiles(const std::string& folder)
{
    for (const char* name : runtimeFiles)
        std::filesystem::copy_file(std::string(DATA_DIR) + "/" + name, folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// process_ is declared before spin_, so the process id exists when the probe asks for it.
ViewerRun::ViewerRun(const std::string& folder, const Environment& environment)
    : process_(ProcessSpec{{VIEWER_PATH}, folder, environment}), spin_(process_.pid(), VIEWER_PATH)
{
}

bool waitForFirstFrame(Process& viewer, SpinProbe& spin, const HangGuard& guard)
{
    const GuardedWait waiting(guard);
    while (!waiting.expired() && viewer.running()) {
        float degrees = 0;
        // A failed read is not final: the executable may not be mapped yet, so the loop tries
        // again.
        if (spin.read(&degrees) && degrees != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool typeEscapeIntoViewer()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const GuardedWait waiting(guard::viewerStartup);
    const Window window = waitForWindow(display, "Teksturowanie", int(waiting.left().count()));
    const bool typed = window != None && typeKey(display, window, XK_Escape);
    // The result is held in `typed` so that the connection is closed whether or not the window
    // appeared.
    XCloseDisplay(display);
    return typed;
}
