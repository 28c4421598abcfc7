// Running code in another process and collecting what it wrote and how it
// ended: a program started from its path, or a function run in a forked
// child (for code that ends the process with exit()).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hang_guards.h"

struct Outcome {
    std::string out;      // standard output
    std::string err;      // standard error
    std::string report;   // the side channel of a forked child (runInChild)
    bool exited = false;  // ended through exit/_exit: `status` is valid
    int status = -1;
    bool signaled = false;  // killed by a signal: `signal` is valid
    int signal = 0;
    bool timedOut = false;  // still running at the deadline, then killed
    double seconds = 0;     // from start to the end of the process
};

// "exit status 1", "signal 11 (Segmentation fault)", "timed out", with
// whatever the process wrote: for failure messages.
std::string describe(const Outcome& outcome);

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProcessSpec {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string workingDirectory;   // empty: the caller's
    Environment extraEnvironment;   // set on top of the caller's environment
};

// A program running in the background: no standard input (it reads
// /dev/null), standard output and error collected separately. Killed on
// destruction if it is still running.
class Process {
public:
    explicit Process(const ProcessSpec& spec);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    // True while the program has not ended; collects its output meanwhile.
    bool running();

    // Waits for the end, killing the program with SIGKILL if it is still
    // running when the guard's limit has passed (and then reporting
    // timedOut).
    Outcome wait(const HangGuard& guard);

    // Ends it now if it is still running (SIGKILL, reported as timedOut),
    // with what it wrote: for a failure message.
    Outcome end();

private:
    void collect(int timeoutMs);
    bool reap(int options);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool ended_ = false;
    Outcome outcome_;
    std::chrono::steady_clock::time_point started_;
};

// Starts the program and waits for it, as Process::wait.
Outcome runProcess(const ProcessSpec& spec, const HangGuard& guard);

// Runs `body` in a forked child whose standard output and error go to pipes
// read by the parent; the child may also write to `reportFd`, collected as
// Outcome::report. A body that returns ends the child with status
// bodyReturnedStatus; one that throws, with bodyThrewStatus. Fork only while
// this process has no threads (no OpenGL context yet): the child of a
// threaded process may deadlock.
const int bodyReturnedStatus = 97;
const int bodyThrewStatus = 98;
Outcome runInChild(const std::function<void(int reportFd)>& body, const HangGuard& guard);
