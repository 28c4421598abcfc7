// The cheapest program that still shows frames the way the viewer does: the
// same GLUT window and display mode, every frame only a clear and a swap.
// What it costs is what this machine's driver and X server charge for a frame
// before any drawing, the floor the viewer is measured against. No GLEW, no
// shaders, no textures: start-up is the toolkit and the driver alone.
#include <GL/freeglut_std.h>
#include <GL/gl.h>

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutPostRedisplay();
    glutSwapBuffers();
}

void reshape(int w, int h)
{
    glViewport(0, 0, w, h);
    display();
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutCreateWindow("emboss-floor");
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glutMainLoop();
    return 0;
}
