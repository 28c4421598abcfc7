/*
 * Keeps at most one freeglut context at a time, tracked by a flag that makes repeated calls
 * harmless.
 */
#include "gl_context.h"

#include <GL/glew.h>
#include <GL/freeglut_std.h>
#include <GL/freeglut_ext.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool created = false;
}

void createGlContext(const char* title)
{
    if (created)
        return;
    int argc = 1;
    char name[] = "gl-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(16, 16);
    glutCreateWindow(title);
    created = true;
    // GLEW looks up its functions through the current context, so the window has to be there
    // first.
    if (glewInit() != GLEW_OK) {
        fprintf(stderr, "glewInit failed\n");
        exit(2);
    }
}

bool glContextCreated()
{
    return created;
}

void destroyGlContext()
{
    if (!created)
        return;
    glutExit();
    created = false;
}
