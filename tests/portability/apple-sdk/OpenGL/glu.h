// Stand-in for the macOS SDK's <OpenGL/glu.h>: the GLU calls the viewer
// makes, with the SDK's parameter types.
#ifndef __glu_h__
#define __glu_h__

#include <OpenGL/gl.h>

extern "C" {

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void* data);
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ);
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
}

#endif
