// Stand-in for the macOS SDK's <OpenGL/gl.h>: its include guard, which
// glew.h defines first and refuses to follow, and the types the stand-in
// glu.h needs. Everything else of OpenGL comes from glew.h.
#ifndef __gl_h_
#define __gl_h_

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
typedef double GLdouble;

#endif
