// The OpenGL implementation a test run asked for. The driver variants of
// tests/drivers/gl_drivers.cmake name it in EMBOSS_EXPECT_RENDERER beside
// the variables that choose it. Mesa falls back to llvmpipe when the driver
// asked for cannot start, and a run on the fallback would test nothing new,
// so the tests refuse it.
#pragma once

#include <string>

// Empty when `renderer` (a GL_RENDERER string) is the one asked for, or when
// none was asked for; otherwise what is wrong, for a failure message.
std::string rendererMismatch(const std::string& renderer);

// GL_RENDERER of a context made in a forked child on $DISPLAY, for a test
// program that must keep its own process free of a context (a process with
// one must not fork). Throws std::runtime_error when no context comes up.
std::string rendererOfAChildProcess();
