/*
 * Times one wait on the steady clock, which setting the system's time does not disturb. The
 * constructor fixes the deadline, left() counts down to it, and the destructor logs the time
 * taken.
 */
#include "hang_guards.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// The guard is kept by reference and read again in the destructor, so it must outlive the wait.
GuardedWait::GuardedWait(const HangGuard& guard)
    : guard_(guard), start_(std::chrono::steady_clock::now()), deadline_(start_ + guard.limit)
{
}

GuardedWait::~GuardedWait()
{
    const char* log = getenv("EMBOSS_GUARD_LOG");
    if (!log || !*log)
        return;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%s\t%.3f\t%.0f\n", guard_.name, took,
                                     std::chrono::duration<double>(guard_.limit).count());
    // One write with O_APPEND: lines from processes side by side never mix.
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (length > 0 && write(fd, line, size_t(length)) < 0)
        std::perror("EMBOSS_GUARD_LOG");
    close(fd);
}

std::chrono::milliseconds GuardedWait::left() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    // The cast drops fractions: with 0.4 ms to go this is already zero, though expired() is still
    // false.
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}
