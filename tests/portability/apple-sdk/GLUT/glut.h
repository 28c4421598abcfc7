// Stand-in for the GLUT framework's <GLUT/glut.h>: like the real one it
// includes OpenGL's gl.h and glu.h, and it declares the GLUT calls and mode
// bits the viewer uses, with the framework's values.
#ifndef __glut_h__
#define __glut_h__

#include <OpenGL/gl.h>
#include <OpenGL/glu.h>

#define GLUT_RGBA 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16

extern "C" {

void glutInit(int* argcp, char** argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowSize(int width, int height);
int glutCreateWindow(const char* title);
void glutDisplayFunc(void (*func)(void));
void glutReshapeFunc(void (*func)(int width, int height));
void glutKeyboardFunc(void (*func)(unsigned char key, int x, int y));
void glutPostRedisplay(void);
void glutSwapBuffers(void);
void glutMainLoop(void);
}

#endif
