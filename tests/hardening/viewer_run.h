// The real viewer started from its executable in a working folder of its
// own, on the test program's private X display, watched from outside.
#pragma once

#include <chrono>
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

class ViewerRun {
public:
    // Starts the viewer with `folder` as its working folder. `environment`
    // is set on top of this process's own.
    ViewerRun(const std::string& folder, const Environment& environment = {});

    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    SpinProbe& spin() { return spin_; }

    // Waits until at least one frame has been drawn (the spin angle has left
    // 0); false if the viewer ended or `limit` passed first.
    bool waitForFrames(std::chrono::milliseconds limit);

    bool pressEscape() { return typeEscapeIntoViewer(); }

    Outcome wait(std::chrono::milliseconds limit) { return process_.wait(limit); }

private:
    Process process_;
    SpinProbe spin_;
};
