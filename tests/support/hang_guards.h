// Every wall-clock limit of the C++ tests, in one table. A limit here is a
// hang guard: it ends a wait that would otherwise never end, so that a hung
// program fails its test instead of the whole run. None of them judges
// speed; the benchmark (bench/) measures that, beside a floor, in one run.
//
// A test must never fail because the machine was slow that minute, and
// these machines are shared: each limit is at least 4 times the slowest time
// its wait took with the test command's suites pinned to one core beside two
// CPU hogs, so that every process there gets about a third of a core
// (tools/under-load.sh runs a command so and keeps what each wait took;
// tools/guard-report.mjs lists the slowest beside each limit). Beside each
// limit: that slowest figure, and in which run it was seen.
#pragma once

#include <chrono>

struct HangGuard {
    const char* name;
    std::chrono::milliseconds limit;
};

namespace guard {
using namespace std::chrono_literals;

// Slowest figures: 2026-12-16, each run pinned to one core beside two CPU
// hogs (tools/under-load.sh): the sanitized suite (tools/test-sanitized.sh),
// the plain one (ctest -j 2), the quick run (ctest -L quick -j 2), the
// Windows check under Wine (tools/release/windows-check.sh) and the leak
// check (tools/leak-check.sh 300); the two suites twice, once each alone and
// once side by side, each on a core of its own.

// The viewer from its start to its window, from its window to its first
// frame, or from its start to the end of a start that fails, with the
// shipped files or small ones in their place: natively, and under Wine.
// Slowest 3.8 s (sanitized; under Wine 3.2 s).
inline constexpr HangGuard viewerStartup{"viewer start-up", 30s};
// The same with a file of tens of megabytes to read (and, for a shader, for
// the driver to compile). Slowest 155.4 s (sanitized, the vertex shader of
// junk, with the plain suite on the other core; 38.2 s alone, under Wine
// 29.3 s).
inline constexpr HangGuard viewerStartupLarge{"viewer start-up, tens of megabytes", 900s};
// The windows of the viewer a test before ended gone from the display,
// before the next one starts. Slowest 0.006 s (the quick run).
inline constexpr HangGuard earlierWindowGone{"earlier viewer's window gone", 30s};
// Esc typed to the viewer's end. Slowest 2.7 s (sanitized).
inline constexpr HangGuard escEndsViewer{"Esc ends the viewer", 30s};
// The running viewer drawing on: two more frames after a key typed or its
// window moved, a change of its picture, 30 frames from its start before
// Esc on zink, and in the soak the longest the cube may stand still between
// two samples. Slowest 1.4 s (plain).
inline constexpr HangGuard viewerDrawsOn{"viewer draws on", 20s};
// shader-log, a process of its own, reporting what the driver makes of a
// pair. Slowest 105.1 s (sanitized, a text of tens of megabytes).
inline constexpr HangGuard driverReport{"driver's report of a pair", 600s};
// A forked child that makes an OpenGL context and sets up a shader pair, or
// reads the renderer's name. Slowest 3.5 s (sanitized).
inline constexpr HangGuard openGlChild{"OpenGL child process", 30s};
// Xvfb started to accepting clients. Slowest 1.6 s (the quick run).
inline constexpr HangGuard displayStart{"Xvfb accepts clients", 15s};
// A file reader handed a FIFO that no one writes: it must refuse it without
// waiting for a writer. Slowest under a millisecond.
inline constexpr HangGuard fifoRefused{"reader refuses a FIFO", 2s};
// The TGA reader refusing a header that promises 16 GiB on an 82-byte file.
// Slowest under a millisecond.
inline constexpr HangGuard hugeHeaderRefused{"reader refuses a huge header", 10s};
// The render tests' window taking a new size. Slowest 0.07 s (plain).
inline constexpr HangGuard windowResize{"render window takes its size", 10s};
// The soak's warm-up: the cube turned 450 degrees, 9000 frames. Slowest
// 104.2 s (plain).
inline constexpr HangGuard soakWarmUp{"soak warm-up, 450 degrees", 600s};
// The leak check: the viewer under valgrind drawing its 300 frames, then
// ending after Esc while memcheck writes its report. Slowest 475.9 s and
// 5.6 s.
inline constexpr HangGuard memcheckFrames{"memcheck: frames drawn", 45min};
inline constexpr HangGuard memcheckExit{"memcheck: Esc to the end", 2min};

}  // namespace guard

// One guarded wait, from its construction on: expired() once the guard's
// limit has passed. When it ends, how long it took is added to the file that
// EMBOSS_GUARD_LOG names, if any, one line "name<TAB>seconds<TAB>limit".
class GuardedWait {
public:
    explicit GuardedWait(const HangGuard& guard);
    ~GuardedWait();
    GuardedWait(const GuardedWait&) = delete;
    GuardedWait& operator=(const GuardedWait&) = delete;

    bool expired() const { return std::chrono::steady_clock::now() >= deadline_; }
    // What is left of the limit, never below zero.
    std::chrono::milliseconds left() const;

private:
    const HangGuard& guard_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
};
