// The main() of every GoogleTest program that needs an X display: such a
// program links the gtest_with_display library and writes no main of its
// own. A private Xvfb (virtual_display.h) comes up before the first test,
// with DISPLAY pointing at it for the program and every child it starts, and
// goes after the last one; listing the tests starts none. A
// MESA_GL_VERSION_OVERRIDE inherited from the caller is dropped first: a
// driver posing as another version would change every result.
#pragma once

#include <gtest/gtest.h>

void setUpAfterTheDisplay(::testing::Environment* (*make)());

// A further global environment for the program, set up once the display is
// there and torn down before it goes (GoogleTest tears down in reverse
// order). Declared at namespace scope in the test program's source:
//   const AlsoOnTheDisplay<MyEnvironment> myEnvironment;
// The environment itself is made in main, after GoogleTest has read the
// command line.
template <class Environment>
class AlsoOnTheDisplay {
public:
    AlsoOnTheDisplay()
    {
        setUpAfterTheDisplay([]() -> ::testing::Environment* { return new Environment; });
    }
};
