// Emboss-mapped spinning cube: the start-up sequence, the GLUT callbacks and
// the fixed-function state the shaders read (light 0, front material).
// Reads "emboss_mapping.vert", "emboss_mapping.frag", "tex0.tga" and
// "tex1.tga" from the working directory. There is no clock: every frame
// turns the cube by the same step and asks for the next one. Esc quits.
#include "gl_headers.h"  // first: glew.h refuses to follow gl.h, which glut.h includes
#ifdef __APPLE__
#include <GLUT/glut.h>  // macOS's own GLUT is a framework; it has no GL/ folder
#else
#include <GL/glut.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "Targa.h"
#include "cube.h"
#include "shaders.h"
#include "viewer.h"

GLuint textures[2];  // 0: colour texture (unit 0), 1: bump map (unit 1)

const GLfloat mat_specular[4] = {1, 1, 1, 1};
const GLfloat mat_shininess[1] = {50};
// w = 0: a directional light from (1, 1, 1), fixed in eye space because it is
// given while the modelview matrix is still the identity.
const GLfloat light_position[4] = {1, 1, 1, 0};

void setupScene()
{
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);
    glMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
}

// Both objects are filled through the active unit, unit 0; the frame binds
// them to their own units.
void setupTexture()
{
    const char* const files[2] = {"tex0.tga", "tex1.tga"};
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        if (!LoadTGATexture(files[i])) {
            puts("blad podczas wczytywania tekstury");
            exit(1);
        }
    }
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 10.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
    glRotatef(25, 1, 0, 0);
    glRotatef(a, 0, 1, 0);
    glColor3f(1, 0.5f, 0.5f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    rysujSzescian();
    advanceSpin();
    glutPostRedisplay();
    glutSwapBuffers();
}

// A window of no height (minimised to a title bar) is treated as one pixel
// high, so the aspect ratio stays finite.
void reshape(int w, int h)
{
    const float ratio = float(w) / float(h > 0 ? h : 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, w, h);
    gluPerspective(45, ratio, 1, 1000);
    display();
}

void normalKeys(unsigned char key, int, int)
{
    if (key == 27)
        exit(0);
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    glutCreateWindow("Teksturowanie");
    glewInit();
    if (!glewIsSupported("GL_VERSION_2_0")) {
        puts("OpenGL 2.0 nie jest wspierany\n");
        exit(1);
    }
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(normalKeys);
    setupShaders("emboss_mapping.vert", "emboss_mapping.frag");
    setupTexture();
    setupScene();
    glutMainLoop();
    return 0;
}
