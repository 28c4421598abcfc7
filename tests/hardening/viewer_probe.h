// Looking into a running viewer from outside, without changing it: the value
// of its spin angle, read from its memory through the symbol table of its
// executable, and its resident memory. Works for the viewer run directly and
// for the viewer run under valgrind, which maps the same executable into the
// process it becomes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class SpinProbe {
public:
    // `executable` is the viewer's file: its symbol table says where the
    // global `a` lies relative to where the file is mapped.
    SpinProbe(pid_t pid, const std::string& executable);

    // False while the executable is not mapped yet, or once the process is
    // gone; otherwise the current value of `a`.
    bool read(float* degrees);

private:
    bool locate();

    pid_t pid_;
    std::string executable_;
    uint64_t symbolOffset_ = 0;  // `a` relative to the lowest loaded address
    uint64_t address_ = 0;       // 0 until the mapping has been found
};

// VmRSS of the process in KiB, or -1 when it cannot be read.
long residentKiB(pid_t pid);
