// The real viewer started from its executable in a working folder of its
// own, on the test program's private X display, watched from outside.
#pragma once

#include <memory>
#include <string>

#include "process.h"
#include "viewer_probe.h"

// Types Esc into the window titled "Teksturowanie", as a user would; false
// when no such window appears.
bool typeEscapeIntoViewer();

// Copies the four shipped run-time files into `folder`, where a test may
// then replace any of them.
void copyRuntimeFiles(const std::string& folder);

// Waits until the viewer has drawn at least one frame (its spin angle has
// left 0); false if it ended or the guard's limit passed first.
bool waitForFirstFrame(Process& viewer, SpinProbe& spin, const HangGuard& guard);

class ViewerRun {
public:
    // Starts the viewer with `folder` as its working folder. `environment`
    // is set on top of this process's own.
    ViewerRun(const std::string& folder, const Environment& environment = {});

    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    SpinProbe& spin() { return spin_; }

    // As waitForFirstFrame.
    bool waitForFrames(const HangGuard& guard) { return waitForFirstFrame(process_, spin_, guard); }

    bool pressEscape() { return typeEscapeIntoViewer(); }

    Outcome wait(const HangGuard& guard) { return process_.wait(guard); }
    Outcome end() { return process_.end(); }

private:
    Process process_;
    SpinProbe spin_;
};
