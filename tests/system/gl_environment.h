// Closes this process's OpenGL window, if a test made one, before the
// display goes away: Xlib ends a process whose server vanishes under an
// open connection, which would turn a passing run into a failed one.
#pragma once

#include <gtest/gtest.h>

#include "gl_context.h"

class GlContextEnvironment : public ::testing::Environment {
public:
    void TearDown() override { destroyGlContext(); }
};
