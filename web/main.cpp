// The viewer in a web page: what differs from the desktop's src/main.cpp.
// The entry point and the frame loop (the browser's pace, through
// Emscripten's GLUT), and drawing in WebGL's dialect: WebGL has no
// fixed-function state and no immediate mode, so the camera, the light and
// the material that the desktop hands to OpenGL are worked out here and
// passed to the shader pair as uniforms, and the cube goes to it as vertex
// attributes from one buffer. The mesh, the tangent frames, the TGA reader
// and the shader set-up are the desktop's own code (src/).
//
// The page (page.js) puts the four run-time files into the working folder
// of the program's virtual file system before main starts; a file it could
// not fetch is simply not there, and start-up fails as on the desktop.
#include <GL/glew.h>
#include <GL/glut.h>
#include <emscripten.h>

#include <cmath>
#include <cstddef>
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

const float degreesToRadians = 3.14159265358979f / 180;

// Matrices are 4 x 4, column by column, as OpenGL stores them.
struct Matrix {
    float m[16];
};

Matrix identity()
{
    Matrix r = {};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Matrix multiply(const Matrix& p, const Matrix& q)
{
    Matrix r = {};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r.m[col * 4 + row] += p.m[k * 4 + row] * q.m[col * 4 + k];
    return r;
}

// glRotatef's matrix for a turn of `degrees` about the unit axis (x, y, z).
Matrix rotation(float degrees, float x, float y, float z)
{
    const float rad = degrees * degreesToRadians;
    const float c = std::cos(rad), s = std::sin(rad), k = 1 - c;
    Matrix r = identity();
    r.m[0] = x * x * k + c;     r.m[4] = x * y * k - z * s; r.m[8] = x * z * k + y * s;
    r.m[1] = y * x * k + z * s; r.m[5] = y * y * k + c;     r.m[9] = y * z * k - x * s;
    r.m[2] = x * z * k - y * s; r.m[6] = y * z * k + x * s; r.m[10] = z * z * k + c;
    return r;
}

// gluLookAt(0, 0, 10, 0, 0, -1, 0, 1, 0): the eye on the z axis looking down
// -z with y up needs no turn, only the world moved 10 units away.
Matrix camera()
{
    Matrix r = identity();
    r.m[14] = -10;
    return r;
}

// gluPerspective(fovy, aspect, zNear, zFar).
Matrix perspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    const float f = 1 / std::tan(fovyDegrees / 2 * degreesToRadians);
    Matrix r = {};
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1;
    r.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return r;
}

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
// spin. The modelview only turns and moves, so its upper 3 x 3 is the
// normal matrix.
void drawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Matrix modelView = multiply(multiply(camera(), rotation(25, 1, 0, 0)), rotation(a, 0, 1, 0));
    float normalMatrix[9];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            normalMatrix[col * 3 + row] = modelView.m[col * 4 + row];
    glUniformMatrix4fv(in.modelView, 1, GL_FALSE, modelView.m);
    glUniformMatrix3fv(in.normalMatrix, 1, GL_FALSE, normalMatrix);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    drawCube();
    ++framesDrawn;
}

// The browser shows what was drawn when the callback returns; asking for
// the next frame makes GLUT wait for the browser's next animation frame.
void display()
{
    if (stopped)
        return;
    drawFrame();
    advanceSpin();
    glutPostRedisplay();
}

void reshape(int w, int h)
{
    const float ratio = float(w) / float(h > 0 ? h : 1);
    glViewport(0, 0, w, h);
    const Matrix projection = perspective(45, ratio, 1, 1000);
    glUniformMatrix4fv(in.projection, 1, GL_FALSE, projection.m);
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
    setupShaders("emboss_mapping.vert", "emboss_mapping.frag");
    setupTexture();
    setupScene();
    glutMainLoop();
    return 0;
}
