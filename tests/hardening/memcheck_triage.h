// Reading valgrind memcheck's XML report and telling which of its errors
// belong to the viewer's own code rather than to the driver, the X
// libraries or the C library underneath them.
#pragma once

#include <string>
#include <vector>

struct MemcheckFrame {
    std::string obj;  // the file the code was loaded from; empty when unknown
    std::string fn;
    std::string file;
    int line = 0;
};

struct MemcheckError {
    std::string kind;  // "InvalidRead", "UninitCondition", "Leak_DefinitelyLost", ...
    std::string what;
    // The error's own stack, then those that describe the memory involved:
    // where the block was allocated or freed, where an uninitialised value
    // came from.
    std::vector<std::vector<MemcheckFrame>> stacks;
};

struct MemcheckReport {
    std::vector<MemcheckError> errors;
    bool complete = false;  // the report was closed: the process ran to its end
};

MemcheckReport parseMemcheckXml(const std::string& xml);

// Every invalid access, use of uninitialised memory or bad free counts, and
// among leaks only those definitely lost.
bool countsAsDefect(const MemcheckError& error);

// Whether the program is to blame: in any of the error's stacks, the
// innermost frame outside the C and C++ runtime and valgrind's own preload
// lies in `executable`. So a leak allocated by the viewer's code, a driver
// reading past a buffer the viewer allocated, or a value the viewer left
// uninitialised are the viewer's; a driver's own block is not, although the
// driver runs below the viewer's main.
bool attributedTo(const MemcheckError& error, const std::string& executable);

// The file of the frame that decides the blame in the error's own stack:
// the innermost outside the runtime ("" when unknown).
std::string blamedFile(const MemcheckError& error);

std::string describe(const MemcheckError& error);
