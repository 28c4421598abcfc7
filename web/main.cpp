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
// The page is also a lab: a student may change the shader pair and the
// images while the cube turns. The page (page.js) writes a changed file into
// the lab/ folder of the program's virtual file system and asks for it to be
// applied; what builds, or what the reader accepts, takes the place of the
// file in use in the working folder, and what does not is reported as the
// desktop reports it while the cube goes on with what it had. So the working
// folder always holds the files in use: start-up reads them (page.js fetched
// them there before main starts; one it could not fetch is missing, and
// start-up fails as on the desktop), and so does a rebuild.
//
// Two things a desktop window never meets are handled here: the browser may
// take the WebGL context away and give it back (everything built in it is
// then gone, and is built again from the files in use), and the canvas may
// sit on a high-density screen, where it draws devicePixelRatio times as
// many pixels as its 400 x 400 CSS pixels so that the picture stays sharp.
//
// What the lab's inspector adds to a frame, a value of the pair painted in
// place of the picture and the values at one pixel, is inspector.cpp's; the
// tangent frames drawn over the cube are frames.cpp's. This file calls them
// at their place in the frame (scene.h).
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
#include <string>

#include "Targa.h"
#include "cube.h"
#include "preambles.h"
#include "scene.h"
#include "shaders.h"
#include "spin.h"

namespace {

// The files in use, in the working folder; a student's candidates for them
// under lab/; and under lab/last-drawn.* the pair that drew before the one
// in use, while the one in use has not yet drawn a frame.
const char* const vertInUse = "emboss_mapping.vert";
const char* const fragInUse = "emboss_mapping.frag";
const char* const vertCandidate = "lab/emboss_mapping.vert";
const char* const fragCandidate = "lab/emboss_mapping.frag";
const char* const vertLastDrawn = "lab/last-drawn.vert";
const char* const fragLastDrawn = "lab/last-drawn.frag";
const char* const imagesInUse[2] = {"tex0.tga", "tex1.tga"};
const char* const imageCandidates[2] = {"lab/tex0.tga", "lab/tex1.tga"};
const char* const imageRefused = "blad podczas wczytywania tekstury";  // the desktop's message

GLuint textures[2];  // 0: colour texture (unit 0), 1: bump map (unit 1)

bool paused = false;  // Esc or the page's pause: no frames until it goes on
int framesDrawn = 0;
float shownAngle = 0;  // the spin angle of the frame on the canvas

// The OpenGL 2.0 state the desktop pair reads through its compatibility
// names, with the values the desktop program gives it or OpenGL's defaults
// where it gives none: light 0 from (1, 1, 1), fixed in eye space; the
// front material's specular colour (white) and shininess (50); light 0's
// position is in scene.h.
const float lightAmbient[4] = {0, 0, 0, 1};                // light 0's default
const float lightModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};  // the default
const float lightDiffuse[4] = {1, 1, 1, 1};                // light 0's default
const float lightSpecular[4] = {1, 1, 1, 1};               // light 0's default
const float mat_diffuse[4] = {0.8f, 0.8f, 0.8f, 1};        // the default
const float mat_specular[4] = {1, 1, 1, 1};
const float mat_shininess = 50;
const float vertexColour[4] = {1, 0.5f, 0.5f, 1};  // glColor3f(1, 0.5, 0.5)

PairInputs pairInputs;  // the pair in use's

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

// Light and material do not change while the program runs; each program
// reads them once set.
void setupLightAndMaterial(GLuint program)
{
    const auto uniform = [program](const char* name) { return glGetUniformLocation(program, name); };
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
    glUniform1i(uniform("tex0"), 0);
    glUniform1i(uniform("bumpMap"), 1);
}

// Once per context: the depth test, the white background, and the cube's
// two buffers: the quads of the tables as triangles (corners 0, 1, 2 and 0,
// 2, 3), and room for the corners, which drawCube fills every frame.
void setupScene()
{
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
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
}

// The program whose inputs the vertex arrays point at now: several
// programs may draw one frame (the picture, the inspector's), and each
// finds its inputs at locations of its own.
GLuint arraysPointedFor = 0;

void pointArraysAt(const PairInputs& inputs)
{
    if (inputs.program == arraysPointedFor)
        return;
    arraysPointedFor = inputs.program;
    switchOffVertexArrays();
    const struct {
        GLint location;
        GLint size;
        size_t offset;
    } arrays[] = {
        {inputs.vertex, 3, offsetof(Vertex, position)},
        {inputs.normal, 3, offsetof(Vertex, normal)},
        {inputs.texCoord0, 2, offsetof(Vertex, texCoord)},
        {inputs.texCoord1, 4, offsetof(Vertex, tangent)},
    };
    for (const auto& array : arrays) {
        if (array.location < 0)
            continue;
        glEnableVertexAttribArray(GLuint(array.location));
        glVertexAttribPointer(GLuint(array.location), array.size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(array.offset));
    }
    // One colour for every vertex, as glColor3f gives it on the desktop.
    if (inputs.colour >= 0)
        glVertexAttrib4fv(GLuint(inputs.colour), vertexColour);
}

// One desktop stage as the page compiles it: the preamble, which ends by
// numbering the next line 1, then the stage's text with a first line of
// "#version 110" left empty, since GLSL ES allows no #version after the
// preamble and 1.10 is what the preamble stands in for. Every line keeps
// its number, so the driver's log names the student's own lines.
std::string behindPreamble(const char* preamble, const char* stage)
{
    std::string text = stage;
    const size_t firstLineEnd = text.find('\n');
    std::string firstLine = text.substr(0, firstLineEnd);
    while (!firstLine.empty() && (firstLine.back() == '\r' || firstLine.back() == ' ' || firstLine.back() == '\t'))
        firstLine.pop_back();
    if (firstLine == "#version 110")
        text.erase(0, firstLineEnd == std::string::npos ? text.size() : firstLineEnd);
    return preamble + text;
}

// The first line of the driver's log for `object`, a shader or a program.
std::string firstLogLine(GLuint object, bool isShader)
{
    GLint length = 0;
    (isShader ? glGetShaderiv : glGetProgramiv)(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 1), '\0');
    if (isShader)
        glGetShaderInfoLog(object, GLsizei(log.size()), nullptr, &log[0]);
    else
        glGetProgramInfoLog(object, GLsizei(log.size()), nullptr, &log[0]);
    return log.substr(0, log.find_first_of(std::string("\n\0", 2)));
}

// Which file of the last pair that failed to build was at fault: the
// vertex stage (1), the fragment stage (2) or neither, since the link
// failed (3).
int failedStep = 0;

// A failure as the desktop prints it: a file it could not read, or the
// driver's report.
void reportFailure(const BuiltPair& built)
{
    if (built.failedObject)
        reportBuildFailure(built.failedObject, built.program);
    else
        puts(built.failedStep == 1 ? "** Błąd ładowania pliku *.vert" : "** Błąd ładowania pliku *.frag");
}

// Builds the pair in the two files with the desktop's set-up code and, if
// it builds, puts it in use in place of the program before. A failure is
// printed as the desktop prints it, unless it comes only from a lost
// context: then the student's pair is not at fault, and nothing is said.
Outcome buildPair(const char* vertFile, const char* fragFile)
{
    const BuiltPair built = buildPairFrom(vertFile, fragFile);
    failedStep = built.failedStep;
    if (built.outcome == Outcome::built) {
        deleteShaderProgram({shaderVert, shaderFrag, shaderProg});
        useShaderProgram(built.program);
        pairInputs = connectInputs(shaderProg);
        return built.outcome;
    }
    if (built.outcome == Outcome::failed)
        reportFailure(built);
    deleteShaderProgram(built.program);
    return built.outcome;
}

// Fills `texture` as the desktop's LoadTGATexture does: level 0 only, repeat
// wrapping, linear filtering. WebGL wants the stored format named as the
// pixels' format. The texture is untouched when the reader refuses the file.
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

// The colour texture, then the bump map, from the files in use; the
// desktop's message if either cannot be used.
bool setupTexture()
{
    glGenTextures(2, textures);
    for (int unit = 0; unit < 2; ++unit) {
        if (!loadTexture(textures[unit], imagesInUse[unit])) {
            puts(imageRefused);
            return false;
        }
    }
    return true;
}

// Whether the pair in use has drawn a whole frame. A pair that never
// finishes one (a loop too long for the GPU) makes the browser take the
// context away; the page then comes back with the pair that drew before.
bool pairHasDrawn = true;

// While the context is lost nothing can be drawn and the cube does not turn;
// the frame loop stops until the context is back.
bool contextLost = false;

// Set behind the new pair's first frame: the GPU passes it once it has
// drawn that frame. Asking whether it has costs nothing, where reading a
// pixel back would make the browser wait for the GPU there and then
// (bench/README.md has the figures).
GLsync firstFrameDrawn = nullptr;
const double fencePollMs = 4;

void dropFirstFrameFence()
{
    if (firstFrameDrawn && !contextLost)
        glDeleteSync(firstFrameDrawn);
    firstFrameDrawn = nullptr;
}

// A browser learns a fence's state only between tasks, so it is asked again
// from a timer until the GPU has passed it. A lost context takes the fence
// with it, and the pair is then given up (onContextLost).
void pollFirstFrameDrawn(void*)
{
    if (!firstFrameDrawn || contextLost)
        return;
    const GLenum state = glClientWaitSync(firstFrameDrawn, 0, 0);
    if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) {
        emscripten_set_timeout(pollFirstFrameDrawn, fencePollMs, nullptr);
        return;
    }
    dropFirstFrameFence();
    pairHasDrawn = true;
}

void confirmPairHasDrawn()
{
    if (firstFrameDrawn)
        return;
    firstFrameDrawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    emscripten_set_timeout(pollFirstFrameDrawn, fencePollMs, nullptr);
}

// The cube's corners as the desktop's rysujSzescian sends them: per face
// the normal and the tangent that CalcTangentVector computes anew, from
// corners 0, 1 and 3. The tangents are kept for whatever else draws this
// frame (the tangent frames, the inspector).
void fillCorners()
{
    Vertex corners[cornerCount];
    for (int i = 0; i < 6; ++i) {
        float* tang = faceTangents[i];
        CalcTangentVector(box_vertex[4 * i], box_vertex[4 * i + 1], box_vertex[4 * i + 3], box_texcoord[4 * i],
                          box_texcoord[4 * i + 1], box_texcoord[4 * i + 3], box_normal[i], tang);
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
}

// The desktop's camera, 25 degree tilt and spin, as gluLookAt and glRotatef
// build them.
glm::mat4 modelViewAt(float angle)
{
    glm::mat4 modelView = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    modelView = glm::rotate(modelView, glm::radians(25.0f), glm::vec3(1, 0, 0));
    return glm::rotate(modelView, glm::radians(angle), glm::vec3(0, 1, 0));
}

// One frame at the spin angle `angle`: the cube drawn by the pair in use,
// or by the inspector's copy of it while a value is shown; then what the
// lab draws over it or reads from it.
void drawFrameAt(float angle)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::mat4 modelView = modelViewAt(angle);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    fillCorners();
    const PairInputs* shown = shownValueInputs();
    drawCorners(shown ? *shown : pairInputs, modelView);
    drawTangentFramesIfShown(modelView);
    probeFrame(modelView, !paused);
    if (!pairHasDrawn)
        confirmPairHasDrawn();
    shownAngle = angle;
    ++framesDrawn;
}

// The canvas is 400 x 400 CSS pixels, like the desktop window; its drawing
// buffer has devicePixelRatio times as many pixels each way, so that a
// high-density screen shows them one to one. The ratio changes when the page
// moves to another screen or is zoomed, so it is looked at every frame.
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

// The frame at `a`, then the spin a step on: each call shows the next frame.
void drawAndAdvance()
{
    drawFrameAt(a);
    advanceSpin();
}

// The browser shows what was drawn when the callback returns; asking for
// the next frame makes GLUT wait for the browser's next animation frame.
void display()
{
    if (paused || contextLost)
        return;
    followPixelDensity();
    drawAndAdvance();
    glutPostRedisplay();
}

void reshape(int w, int h)
{
    const float ratio = float(w) / float(h > 0 ? h : 1);
    glViewport(0, 0, w, h);
    projection = glm::perspective(glm::radians(45.0f), ratio, 1.0f, 1000.0f);
}

// Tells the page's script that something it shows has changed: "paused",
// "restored", or "restored-last-drawn" when a pair that never drew a frame
// was given up for the one before.
EM_JS(void, tellPage, (const char* what), {
    if (Module.onProgramEvent)
        Module.onProgramEvent(UTF8ToString(what));
});

// Everything that lives in the context, built from the files in use: at
// start-up, and again whenever the browser gives back a lost context.
Outcome buildInContext()
{
    setupScene();
    const Outcome pair = buildPair(vertInUse, fragInUse);
    if (pair != Outcome::built)
        return pair;
    return setupTexture() ? Outcome::built : Outcome::failed;
}

// A browser takes the context away on a GPU reset, a driver update, or when
// it holds too many; it gives it back only to a page that says it wants it
// (returning true here prevents the event's default). A browser that cannot
// give it back says nothing, so when the same loss has lasted a few seconds
// the page says it, once.
const double restoreWaitMs = 3000;
int losses = 0;
bool lossReported = false;
bool gaveUpNewPair = false;

void reportIfStillLost(void* loss)
{
    if (contextLost && reinterpret_cast<intptr_t>(loss) == losses && !lossReported) {
        puts("Kontekst WebGL utracony; odśwież stronę");
        lossReported = true;
    }
}

// A pair that had not yet drawn a frame when the context went is most
// likely why it went: the pair that drew before it comes back instead.
void giveUpPairThatNeverDrew()
{
    if (pairHasDrawn)
        return;
    rename(vertLastDrawn, vertInUse);
    rename(fragLastDrawn, fragInUse);
    // The inspector's copies are of the pair given up, and would hang the
    // GPU as it did; the page makes new ones of the pair back in use.
    dropInspectorCopies();
    pairHasDrawn = true;
    gaveUpNewPair = true;
}

EM_BOOL onContextLost(int, const void*, void*)
{
    contextLost = true;
    dropFirstFrameFence();
    ++losses;
    giveUpPairThatNeverDrew();
    emscripten_set_timeout(reportIfStillLost, restoreWaitMs, reinterpret_cast<void*>(intptr_t(losses)));
    return EM_TRUE;
}

// The new context starts empty, as at start-up; the spin goes on from the
// angle where it stopped. A paused cube is drawn once, where it stood. A
// loss again before the rebuild is done waits for the next restore.
EM_BOOL onContextRestored(int, const void*, void*)
{
    contextLost = false;
    // The lost context's objects are gone with it; WebGL refuses to delete
    // them in the new one.
    shaderVert = shaderFrag = shaderProg = 0;
    arraysPointedFor = 0;
    forgetInspectorContext();
    forgetFramesContext();
    if (buildInContext() == Outcome::contextLost)
        return EM_TRUE;
    reshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    if (paused)
        drawFrameAt(shownAngle);
    else
        glutPostRedisplay();
    tellPage(gaveUpNewPair ? "restored-last-drawn" : "restored");
    gaveUpNewPair = false;
    return EM_TRUE;
}

// Stops the frame loop after the frame on the canvas; the page's script
// hears of it once that frame is there. Coming from a turning cube, the
// probe reads that frame's values, which it may have let pass; a paused
// cube's frames were read as they were drawn.
void pauseSpin()
{
    const bool wasTurning = !paused;
    paused = true;
    if (wasTurning && !contextLost)
        probeFrame(modelViewAt(shownAngle), false);
    tellPage("paused");
}

}  // namespace

glm::mat4 projection(1);
float faceTangents[6][4];

bool contextIsLost()
{
    return emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context());
}

PairInputs connectInputs(GLuint program)
{
    glUseProgram(program);
    setupLightAndMaterial(program);
    PairInputs inputs;
    inputs.program = program;
    inputs.vertex = glGetAttribLocation(program, "vertexPosition");
    inputs.normal = glGetAttribLocation(program, "vertexNormal");
    inputs.texCoord0 = glGetAttribLocation(program, "vertexTexCoord0");
    inputs.texCoord1 = glGetAttribLocation(program, "vertexTexCoord1");
    inputs.colour = glGetAttribLocation(program, "vertexColour");
    inputs.modelView = glGetUniformLocation(program, "modelViewMatrix");
    inputs.projection = glGetUniformLocation(program, "projectionMatrix");
    inputs.normalMatrix = glGetUniformLocation(program, "normalMatrix");
    return inputs;
}

// The modelview only turns and moves, so its upper 3 x 3 is the normal
// matrix.
void drawCorners(const PairInputs& inputs, const glm::mat4& modelView)
{
    glUseProgram(inputs.program);
    pointArraysAt(inputs);
    const glm::mat3 normalMatrix(modelView);
    glUniformMatrix4fv(inputs.modelView, 1, GL_FALSE, glm::value_ptr(modelView));
    glUniformMatrix3fv(inputs.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniformMatrix4fv(inputs.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void switchOffVertexArrays()
{
    GLint arrayCount = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &arrayCount);
    for (GLint i = 0; i < arrayCount; ++i)
        glDisableVertexAttribArray(GLuint(i));
}

glm::ivec2 drawingBufferSize()
{
    glm::ivec2 size(0);
    emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), &size.x, &size.y);
    return size;
}

void reclaimCubeArrays()
{
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    arraysPointedFor = 0;
}

BuiltPair buildPairFrom(const char* vertFile, const char* fragFile)
{
    BuiltPair built{Outcome::failed, {0, 0, 0}, 0, 0, ""};
    char* vert = loadTextFile(vertFile);
    char* frag = vert ? loadTextFile(fragFile) : nullptr;
    if (!frag) {
        free(vert);
        built.failedStep = vert ? 2 : 1;
        return built;
    }
    const std::string vertSource = behindPreamble(vertPreamble, vert);
    const std::string fragSource = behindPreamble(fragPreamble, frag);
    free(vert);
    free(frag);
    arraysPointedFor = 0;  // a new program may take the name of one deleted
    const GLuint failed = buildShaderProgram(vertSource.c_str(), fragSource.c_str(), &built.program);
    if (!failed) {
        built.outcome = Outcome::built;
        return built;
    }
    built.outcome = contextIsLost() ? Outcome::contextLost : Outcome::failed;
    built.failedObject = failed;
    built.failedStep = failed == built.program.vert ? 1 : failed == built.program.frag ? 2 : 3;
    built.firstLogLine = firstLogLine(failed, failed != built.program.prog);
    return built;
}

// A paused cube shows a change at once, on the frame it stands at.
void redrawIfPaused()
{
    if (paused && !contextLost)
        drawFrameAt(shownAngle);
}

// What the page's script calls.
extern "C" {

// Builds the pair in lab/ and, if it builds, puts it in use: 0 if it did;
// if it failed, with the desktop's report printed, 1 for the vertex stage,
// 2 for the fragment stage, 3 for the link; -1 if the context was lost
// meanwhile, with nothing printed (the page tries again once the context is
// back).
EMSCRIPTEN_KEEPALIVE int webApplyPair()
{
    if (contextLost)
        return -1;
    const Outcome outcome = buildPair(vertCandidate, fragCandidate);
    if (outcome != Outcome::built)
        return outcome == Outcome::failed ? failedStep : -1;
    if (pairHasDrawn) {
        rename(vertInUse, vertLastDrawn);
        rename(fragInUse, fragLastDrawn);
    }
    rename(vertCandidate, vertInUse);
    rename(fragCandidate, fragInUse);
    dropFirstFrameFence();  // the pair before's, if it had not drawn yet
    pairHasDrawn = false;
    redrawIfPaused();
    return 0;
}

// Reads lab/tex0.tga (unit 0) or lab/tex1.tga (unit 1) with the desktop's
// reader and, if it takes it, puts it in use: 1 if it did; 0 if it refused
// it, with the desktop's message printed and the image before still in use.
EMSCRIPTEN_KEEPALIVE int webApplyImage(int unit)
{
    if (unit != 0 && unit != 1)
        return 0;
    if (!loadTexture(textures[unit], imageCandidates[unit])) {
        puts(imageRefused);
        return 0;
    }
    rename(imageCandidates[unit], imagesInUse[unit]);
    redrawIfPaused();
    return 1;
}

// Esc, typed on the page with nothing focused. A page cannot end itself:
// Esc stops the animation on the frame shown. The page hears the key, not
// GLUT: Emscripten's GLUT listens on the whole window ahead of every
// element, and would take the keys typed in an editor or on a button.
EMSCRIPTEN_KEEPALIVE void webEscape()
{
    if (paused)
        return;
    pauseSpin();
    puts("Esc: animacja zatrzymana");
}

EMSCRIPTEN_KEEPALIVE int webPaused()
{
    return paused;
}

EMSCRIPTEN_KEEPALIVE void webPause()
{
    pauseSpin();
}

EMSCRIPTEN_KEEPALIVE void webGoOn()
{
    if (!paused)
        return;
    paused = false;
    glutPostRedisplay();
}

// One frame forward, then paused.
EMSCRIPTEN_KEEPALIVE void webStepFrame()
{
    if (!contextLost)
        drawAndAdvance();
    pauseSpin();
}

// Pauses and draws the frame at `degrees`, which it leaves in the drawing
// buffer for a caller to read back before it returns to the browser; going
// on, the cube turns on from there.
EMSCRIPTEN_KEEPALIVE void webDrawFrameAt(float degrees)
{
    a = degrees;
    webStepFrame();
}

EMSCRIPTEN_KEEPALIVE float webShownAngle()
{
    return shownAngle;
}

// For the browser tests.
EMSCRIPTEN_KEEPALIVE float webSpinAngle()
{
    return a;
}
EMSCRIPTEN_KEEPALIVE int webFramesDrawn()
{
    return framesDrawn;
}

}  // extern "C"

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
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, false, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, false, onContextRestored);
    if (buildInContext() == Outcome::failed)
        exit(1);
    followPixelDensity();
    glutMainLoop();
    return 0;
}
