// The viewer in a web page: what differs from the desktop's src/main.cpp.
// The entry point and the frame loop (the browser's pace, through
// Emscripten's GLUT), and drawing in WebGL's dialect: WebGL has no
// fixed-function state and no immediate mode, so the camera, the light and
// the material that the desktop hands to OpenGL are worked out here and
// passed to the shader pair as uniforms, and the cube goes to it as vertex
// attributes from one buffer. The mesh, the tangent frames, the TGA reader
// and the shader set-up are the desktop's own code (src/); the matrices come
// from GLM, whose lookAt, rotate and perspective are GLU's and OpenGL's.
//
// Two things a desktop window never meets are handled here: the browser may
// take the WebGL context away and give it back (everything built in it is
// then gone, and is built again from the files already read), and the
// canvas may sit on a high-density screen, where it draws devicePixelRatio
// times as many pixels as its 400 x 400 CSS pixels so that the picture
// stays sharp.
//
// The page (page.js) puts the four run-time files into the working folder
// of the program's virtual file system before main starts; a file it could
// not fetch is simply not there, and start-up fails as on the desktop.
#include <GL/glew.h>
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Targa.h"
#include "cube.h"
#include "shaders.h"
#include "spin.h"

namespace {

GLuint textures[2];  // 0: colour texture (unit 0), 1: bump map (unit 1)

bool stopped = false;  // Esc pressed: no more frames
int framesDrawn = 0;

// The OpenGL 2.0 state the desktop pair reads through its compatibility
// names, with the values the desktop program gives it or OpenGL's defaults
// where it gives none: light 0 from (1, 1, 1), fixed in eye space; the
// front material's specular colour (white) and shininess (50).
const float light_position[4] = {1, 1, 1, 0};
const float lightAmbient[4] = {0, 0, 0, 1};        // light 0's default
const float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};  // the default
const float lightDiffuse[4] = {1, 1, 1, 1};        // light 0's default
const float lightSpecular[4] = {1, 1, 1, 1};       // light 0's default
const float mat_diffuse[4] = {0.8f, 0.8f, 0.8f, 1};  // the default
const float mat_specular[4] = {1, 1, 1, 1};
const float mat_shininess = 50;
const float vertexColour[4] = {1, 0.5f, 0.5f, 1};  // glColor3f(1, 0.5, 0.5)

// Where the pair's inputs are, found by name once the program is linked; -1
// for one that a pair other than the shipped one does not use.
struct Inputs {
    GLint vertex, normal, texCoord0, texCoord1, colour;
    GLint modelView, projection, normalMatrix;
} in;

GLuint vertexBuffer, indexBuffer;

// One vertex as the desktop sends it: position, the face normal, the
// texture coordinate (unit 0) and the face tangent (unit 1).
struct Vertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float tangent[4];
};

const int cornerCount = 24;
const int indexCount = 36;  // six faces, two triangles each

GLint uniform(const char* name)
{
    return glGetUniformLocation(shaderProg, name);
}

// Light and material do not change while the program runs; the pair reads
// them once set.
void setupLightAndMaterial()
{
    float product[4];
    glUniform4fv(uniform("lightSource[0].position"), 1, light_position);
    glUniform4fv(uniform("lightSource[0].ambient"), 1, lightAmbient);
    glUniform4fv(uniform("lightModel.ambient"), 1, lightModelAmbient);
    for (int k = 0; k < 4; ++k)
        product[k] = mat_diffuse[k] * lightDiffuse[k];
    glUniform4fv(uniform("frontLightProduct[0].diffuse"), 1, product);
    for (int k = 0; k < 4; ++k)
        product[k] = mat_specular[k] * lightSpecular[k];
    glUniform4fv(uniform("frontLightProduct[0].specular"), 1, product);
    glUniform1f(uniform("frontMaterial.shininess"), mat_shininess);
}

void setupScene()
{
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    setupLightAndMaterial();

    in.vertex = glGetAttribLocation(shaderProg, "vertexPosition");
    in.normal = glGetAttribLocation(shaderProg, "vertexNormal");
    in.texCoord0 = glGetAttribLocation(shaderProg, "vertexTexCoord0");
    in.texCoord1 = glGetAttribLocation(shaderProg, "vertexTexCoord1");
    in.colour = glGetAttribLocation(shaderProg, "vertexColour");
    in.modelView = uniform("modelViewMatrix");
    in.projection = uniform("projectionMatrix");
    in.normalMatrix = uniform("normalMatrix");

    // The quads of the tables as triangles: corners 0, 1, 2 and 0, 2, 3.
    GLushort indices[indexCount];
    for (int f = 0; f < 6; ++f) {
        const GLushort c = GLushort(4 * f);
        const GLushort quad[6] = {c, GLushort(c + 1), GLushort(c + 2), c, GLushort(c + 2), GLushort(c + 3)};
        for (int k = 0; k < 6; ++k)
            indices[6 * f + k] = quad[k];
    }
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);

    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const struct {
        GLint location;
        GLint size;
        size_t offset;
    } arrays[] = {
        {in.vertex, 3, offsetof(Vertex, position)},
        {in.normal, 3, offsetof(Vertex, normal)},
        {in.texCoord0, 2, offsetof(Vertex, texCoord)},
        {in.texCoord1, 4, offsetof(Vertex, tangent)},
    };
    for (const auto& array : arrays) {
        if (array.location < 0)
            continue;
        glEnableVertexAttribArray(GLuint(array.location));
        glVertexAttribPointer(GLuint(array.location), array.size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(array.offset));
    }
    // One colour for every vertex, as glColor3f gives it on the desktop.
    if (in.colour >= 0)
        glVertexAttrib4fv(GLuint(in.colour), vertexColour);
}

// Fills `texture` as the desktop's LoadTGATexture does: level 0 only, repeat
// wrapping, linear filtering. WebGL wants the stored format named as the
// pixels' format.
bool loadTexture(GLuint texture, const char* filename)
{
    TARGAINFO info;
    GLubyte* bits = LoadTGAImage(filename, &info);
    if (!bits)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows are packed without padding: a row whose length is not a multiple
    // of 4 bytes must not be read with the default alignment of 4.
    const GLuint rowBytes = info.width * (info.bpp / 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : 1);
    const GLenum format = info.bpp == 24 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(info.width), GLsizei(info.height), 0, format,
                 GL_UNSIGNED_BYTE, bits);
    free(bits);
    return true;
}

// The colour texture, then the bump map; the desktop's message if either
// cannot be used.
void setupTexture()
{
    glGenTextures(2, textures);
    if (!loadTexture(textures[0], "tex0.tga") || !loadTexture(textures[1], "tex1.tga")) {
        puts("blad podczas wczytywania tekstury");
        exit(1);
    }
}

// The cube as the desktop's rysujSzescian sends it: per face the normal and
// the tangent that CalcTangentVector computes anew, from corners 0, 1 and 3.
void drawCube()
{
    Vertex corners[cornerCount];
    for (int i = 0; i < 6; ++i) {
        float tang[4];
        CalcTangentVector(box_vertex[4 * i], box_vertex[4 * i + 1], box_vertex[4 * i + 3],
                          box_texcoord[4 * i], box_texcoord[4 * i + 1], box_texcoord[4 * i + 3],
                          box_normal[i], tang);
        for (int j = 0; j < 4; ++j) {
            Vertex& v = corners[4 * i + j];
            for (int k = 0; k < 3; ++k) {
                v.position[k] = box_vertex[4 * i + j][k];
                v.normal[k] = box_normal[i][k];
            }
            v.texCoord[0] = box_texcoord[4 * i + j][0];
            v.texCoord[1] = box_texcoord[4 * i + j][1];
            for (int k = 0; k < 4; ++k)
                v.tangent[k] = tang[k];
        }
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// One frame at the spin angle `a`: the desktop's camera, 25 degree tilt and
// spin, as gluLookAt and glRotatef build them. The modelview only turns and
// moves, so its upper 3 x 3 is the normal matrix.
void drawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glm::mat4 modelView = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    modelView = glm::rotate(modelView, glm::radians(25.0f), glm::vec3(1, 0, 0));
    modelView = glm::rotate(modelView, glm::radians(a), glm::vec3(0, 1, 0));
    const glm::mat3 normalMatrix(modelView);
    glUniformMatrix4fv(in.modelView, 1, GL_FALSE, glm::value_ptr(modelView));
    glUniformMatrix3fv(in.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    drawCube();
    ++framesDrawn;
}

// The canvas is 400 x 400 CSS pixels, like the desktop window; its drawing
// buffer has devicePixelRatio times as many pixels each way, so that a
// high-density screen shows them one to one. The ratio changes when the page
// moves to another screen or is zoomed, so it is looked at every frame.
const int canvasSize = 400;
double pixelRatio = 0;

void followPixelDensity()
{
    const double ratio = emscripten_get_device_pixel_ratio();
    if (ratio == pixelRatio)
        return;
    pixelRatio = ratio;
    const int side = int(std::lround(canvasSize * ratio));
    glutReshapeWindow(side, side);  // sizes the drawing buffer and calls reshape
}

// While the context is lost nothing can be drawn and the cube does not turn;
// the frame loop stops until the context is back.
bool contextLost = false;

// The browser shows what was drawn when the callback returns; asking for
// the next frame makes GLUT wait for the browser's next animation frame.
void display()
{
    if (stopped || contextLost)
        return;
    followPixelDensity();
    drawFrame();
    advanceSpin();
    glutPostRedisplay();
}

void reshape(int w, int h)
{
    const float ratio = float(w) / float(h > 0 ? h : 1);
    glViewport(0, 0, w, h);
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), ratio, 1.0f, 1000.0f);
    glUniformMatrix4fv(in.projection, 1, GL_FALSE, glm::value_ptr(projection));
}

// Everything that lives in the context, built from the run-time files: at
// start-up, and again whenever the browser gives back a lost context. The
// files are in the program's file system by then, so nothing is fetched.
void buildInContext()
{
    setupShaders("emboss_mapping.vert", "emboss_mapping.frag");
    setupTexture();
    setupScene();
}

// A browser takes the context away on a GPU reset, a driver update, or when
// it holds too many; it gives it back only to a page that says it wants it
// (returning true here prevents the event's default). A browser that cannot
// give it back says nothing, so when the same loss has lasted a few seconds
// the page says it, once.
const double restoreWaitMs = 3000;
int losses = 0;
bool lossReported = false;

void reportIfStillLost(void* loss)
{
    if (contextLost && reinterpret_cast<intptr_t>(loss) == losses && !lossReported) {
        puts("Kontekst WebGL utracony; odśwież stronę");
        lossReported = true;
    }
}

EM_BOOL onContextLost(int, const void*, void*)
{
    contextLost = true;
    ++losses;
    emscripten_set_timeout(reportIfStillLost, restoreWaitMs, reinterpret_cast<void*>(intptr_t(losses)));
    return EM_TRUE;
}

// The new context starts empty, as at start-up; the spin goes on from the
// angle where it stopped. A stopped cube is drawn once, where it stood.
EM_BOOL onContextRestored(int, const void*, void*)
{
    contextLost = false;
    buildInContext();
    reshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    if (stopped)
        drawFrame();
    else
        glutPostRedisplay();
    return EM_TRUE;
}

// A page cannot end itself: Esc stops the animation on the frame shown.
void normalKeys(unsigned char key, int, int)
{
    if (key == 27 && !stopped) {
        stopped = true;
        puts("Esc: animacja zatrzymana");
    }
}

} // namespace

// For the browser tests only; the page never calls these.
extern "C" {

EMSCRIPTEN_KEEPALIVE float webSpinAngle() { return a; }
EMSCRIPTEN_KEEPALIVE int webFramesDrawn() { return framesDrawn; }

// Stops the animation and draws the frame at `degrees` into the drawing
// buffer, for the caller to read back before it returns to the browser.
EMSCRIPTEN_KEEPALIVE void webDrawFrameAt(float degrees)
{
    stopped = true;
    a = degrees;
    drawFrame();
}

} // extern "C"

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(400, 400);
    // The page's counterpart of the desktop's OpenGL 2.0: a WebGL 2 context.
    if (!glutCreateWindow("Teksturowanie")) {
        puts("WebGL 2 nie jest wspierany");
        exit(1);
    }
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(normalKeys);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, false, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, false, onContextRestored);
    buildInContext();
    followPixelDensity();
    glutMainLoop();
    return 0;
}
