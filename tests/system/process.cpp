#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + strerror(errno));
    return {fds[0], fds[1]};
}

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// In a freshly forked child: never outlive the test that started us, even
// when that test is killed on its time-out.
void dieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

// Reads whatever is ready on the open fds (at most `timeoutMs` of waiting);
// an fd at end of file is closed and set to -1.
// Forks a child whose standard input is /dev/null and whose standard output
// and error go into the two pipes; returns 0 in the child, its pid in the
// parent. Anything still buffered here would be written a second time by the
// child's exit, into its captured output, so it is flushed first.
pid_t forkCapturing(const Pipe& out, const Pipe& err)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + strerror(errno));
    if (pid == 0) {
        dieWithParent(parent);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(out.write, STDOUT_FILENO);
        dup2(err.write, STDERR_FILENO);
    }
    return pid;
}

void drain(std::vector<std::pair<int*, std::string*>> streams, int timeoutMs)
{
    std::vector<pollfd> polls;
    std::vector<std::pair<int*, std::string*>> open;
    for (auto& stream : streams) {
        if (*stream.first >= 0) {
            polls.push_back({*stream.first, POLLIN, 0});
            open.push_back(stream);
        }
    }
    if (polls.empty())
        return;
    if (poll(polls.data(), polls.size(), timeoutMs) <= 0)
        return;
    for (size_t i = 0; i < polls.size(); ++i) {
        if (polls[i].revents == 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(polls[i].fd, buffer, sizeof buffer);
        if (n > 0)
            open[i].second->append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            closeFd(*open[i].first);
    }
}

void recordStatus(int status, Outcome* outcome)
{
    if (WIFEXITED(status)) {
        outcome->exited = true;
        outcome->status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome->signaled = true;
        outcome->signal = WTERMSIG(status);
    }
}

std::vector<std::string> environmentWith(const Environment& extra)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool overridden = false;
        for (const auto& setting : extra)
            overridden = overridden || variable.compare(0, setting.first.size() + 1, setting.first + "=") == 0;
        if (!overridden)
            result.push_back(variable);
    }
    for (const auto& setting : extra)
        result.push_back(setting.first + "=" + setting.second);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::string describe(const Outcome& outcome)
{
    std::string how;
    if (outcome.timedOut)
        how = "timed out and was killed";
    else if (outcome.exited)
        how = "exit status " + std::to_string(outcome.status);
    else if (outcome.signaled)
        how = "signal " + std::to_string(outcome.signal) + " (" + strsignal(outcome.signal) + ")";
    else
        how = "unknown end";
    return how + " after " + std::to_string(outcome.seconds) + " s\n--- stdout ---\n" + outcome.out +
           "\n--- stderr ---\n" + outcome.err + "\n--- report ---\n" + outcome.report;
}

Process::Process(const ProcessSpec& spec)
{
    if (spec.argv.empty())
        throw std::invalid_argument("no program to run");
    Pipe out = makePipe();
    Pipe err = makePipe();
    // Everything the child needs is made before fork: it may only exec.
    std::vector<std::string> argvStrings = spec.argv;
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<std::string> envStrings = environmentWith(spec.extraEnvironment);
    std::vector<char*> envp = pointers(envStrings);

    started_ = std::chrono::steady_clock::now();
    pid_ = forkCapturing(out, err);
    if (pid_ == 0) {
        if (!spec.workingDirectory.empty() && chdir(spec.workingDirectory.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out.write);
    close(err.write);
    outFd_ = out.read;
    errFd_ = err.read;
}

Process::~Process()
{
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    closeFd(outFd_);
    closeFd(errFd_);
}

void Process::collect(int timeoutMs)
{
    drain({{&outFd_, &outcome_.out}, {&errFd_, &outcome_.err}}, timeoutMs);
}

bool Process::reap(int options)
{
    if (ended_)
        return true;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, options);
    if (got != pid_)
        return false;
    ended_ = true;
    recordStatus(status, &outcome_);
    outcome_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return true;
}

bool Process::running()
{
    collect(0);
    return !reap(WNOHANG);
}

Outcome Process::wait(const HangGuard& guard)
{
    const GuardedWait waiting(guard);
    while (!reap(WNOHANG) && !waiting.expired())
        collect(20);
    return end();
}

Outcome Process::end()
{
    if (!reap(WNOHANG)) {
        outcome_.timedOut = true;
        kill(pid_, SIGKILL);
        reap(0);
    }
    // Once the program has ended, all it wrote is in the pipes. A pipe can
    // stay open after it, held by a process it left behind (Wine's helpers
    // outlive the Windows program), so take what is there without waiting
    // for the end of the pipe.
    size_t taken = 0;
    do {
        taken = outcome_.out.size() + outcome_.err.size();
        collect(0);
    } while (outcome_.out.size() + outcome_.err.size() != taken);
    closeFd(outFd_);
    closeFd(errFd_);
    return outcome_;
}

Outcome runProcess(const ProcessSpec& spec, const HangGuard& guard)
{
    Process process(spec);
    return process.wait(guard);
}

Outcome runInChild(const std::function<void(int reportFd)>& body, const HangGuard& guard)
{
    Pipe out = makePipe();
    Pipe err = makePipe();
    Pipe report = makePipe();
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = forkCapturing(out, err);
    if (pid == 0) {
        close(out.read);
        close(err.read);
        close(report.read);
        try {
            body(report.write);
        } catch (...) {
            fflush(stdout);
            _exit(bodyThrewStatus);
        }
        fflush(stdout);
        _exit(bodyReturnedStatus);
    }
    close(out.write);
    close(err.write);
    close(report.write);

    Outcome outcome;
    bool ended = false;
    const GuardedWait waiting(guard);
    while (!ended || out.read >= 0 || err.read >= 0 || report.read >= 0) {
        if (!ended) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                recordStatus(status, &outcome);
                outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
        }
        if (waiting.expired()) {
            if (!ended) {
                outcome.timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
            break;
        }
        drain({{&out.read, &outcome.out}, {&err.read, &outcome.err}, {&report.read, &outcome.report}}, 20);
    }
    drain({{&out.read, &outcome.out}, {&err.read, &outcome.err}, {&report.read, &outcome.report}}, 0);
    closeFd(out.read);
    closeFd(err.read);
    closeFd(report.read);
    return outcome;
}
