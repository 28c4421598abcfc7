// Running a file-reading call that might block forever on a FIFO, without
// letting it hang the test run.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "hang_guards.h"

// Runs `call` on a thread of its own and reports whether it finished within
// the guard's limit (guard::fifoRefused). If it did not, it is presumably stuck opening or reading `fifo`:
// a writer is attached and detached until the call gets past it, so the
// thread can be joined and the test fails instead of hanging.
template <class Call>
bool finishesPromptly(const std::string& fifo, Call call)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        call();
        done.set_value();
    });
    bool inTime = false;
    {
        const GuardedWait waiting(guard::fifoRefused);
        inTime = finished.wait_for(waiting.left()) == std::future_status::ready;
    }
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
    }
    worker.join();
    return inTime;
}
