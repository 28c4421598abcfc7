// OpenGL through GLEW, then GLU, included the same way on every platform.
// Whether glew.h brings GLU along depends on who packaged it (vcpkg's does
// not), so GLU is included here by name; a source that calls glu* includes
// this header instead of <GL/glew.h>.
#pragma once

#ifdef _WIN32
// glew.h #undefs APIENTRY and WINGDIAPI at its end, and Windows' glu.h needs
// them: windows.h first (lean, and without its min and max macros) defines
// them, and glew.h then leaves them alone.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <GL/glew.h>

#ifdef __APPLE__
#include <OpenGL/glu.h>  // Apple's GLU is part of the OpenGL framework; it has no GL/ folder
#else
#include <GL/glu.h>
#endif
