#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "hang_guards.h"

namespace {

// The fd on which Xvfb writes its display number once it accepts clients.
const int displayFd = 3;

// A grace for Xvfb to end on SIGTERM before SIGKILL; no test waits on it.
void stopAndReap(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe for Xvfb failed");

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("fork for Xvfb failed");
    }
    if (pid_ == 0) {
        // dup2 clears close-on-exec; a pipe end that already is fd 3 needs it
        // cleared by hand.
        if (fds[1] == displayFd)
            fcntl(displayFd, F_SETFD, 0);
        else
            dup2(fds[1], displayFd);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // A test killed on its time-out must not leave the server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        // -noreset: by default the server starts over whenever its last
        // client leaves, and a test connecting in that moment is refused.
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);

    std::string number;
    const GuardedWait starting(guard::displayStart);
    bool done = false;
    while (!done) {
        const auto left = starting.left();
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            done = n > 0;
        else
            number += c;
        if (n <= 0)
            break;
    }
    close(fds[0]);
    if (!done || number.empty()) {
        stopAndReap(pid_);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not report a display number");
    }
    name_ = ":" + number;
    owner_ = parent;
    setenv("DISPLAY", name_.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    // A forked child that ends through exit() runs the static destructors
    // too, and must not take the server away from its parent.
    if (pid_ > 0 && getpid() == owner_)
        stopAndReap(pid_);
}
