// A private X server (Xvfb) for one test process, so that no test depends on
// whatever display the machine or the developer happens to have.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
public:
    // Starts Xvfb on a free display number and points DISPLAY at it for this
    // process and every child it starts afterwards. Throws std::runtime_error
    // when the server does not come up.
    VirtualDisplay();
    // Stops the server and waits for it.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    pid_t owner_ = -1;  // the process that started the server
    std::string name_;
};
