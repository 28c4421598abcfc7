// The lab's inspector, on the GPU: a value of the student's pair painted on
// the cube in place of the picture, and every value of the pair read back
// at one pixel, as floats.
//
// Both work on copies of the pair in use that the page's script rewrites
// (pair-values.js) and writes into the lab/ folder: lab/show.* computes the
// picture and then paints the one value chosen, on a scale the page sets
// (the uniform inspectorScale); lab/probe.* outputs, unpainted, the value
// that the uniform inspectorSlot chooses, or for slot -1 the face normal,
// which tells which face a pixel belongs to. The copies are built behind
// the same preambles as the pair itself (scene.h), so they compute exactly
// what the pair computes. The script lists the values and shows what is
// read back (inspector.js); which face the pixel lies on is found here.
//
// The probe draws the cube once per value into a floating-point target as
// large as the canvas's drawing buffer, with only the probed pixel let
// through (the scissor), and copies that pixel into a row of one pixel per
// value, which is read back in one go after every frame. Drawing at the
// pixel's own place, rather than into a small target, keeps gl_FragCoord
// what the pair sees on the canvas.
#include <GL/glew.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <glm/glm.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cube.h"
#include "scene.h"

namespace {

const char* const showFiles[2] = {"lab/show.vert", "lab/show.frag"};
const char* const probeFiles[2] = {"lab/probe.vert", "lab/probe.frag"};

// One of the two copies: wanted once the page has asked for it, built in
// the context (inputs.program is 0 until then, and after a lost context).
struct Copy {
    const char* const* files;
    bool wanted;
    ShaderProgram program;
    PairInputs inputs;
    GLint chooser;  // inspectorScale for the shown value, inspectorSlot for the probe
    const char* chooserName;
};
Copy shown{showFiles, false, {0, 0, 0}, {}, -1, "inspectorScale"};
Copy probe{probeFiles, false, {0, 0, 0}, {}, -1, "inspectorSlot"};

float valueScale = 1;
std::string lastFailure;  // the driver's first line about the last copy that failed

// The copy deleted, and not wanted again.
void drop(Copy& copy)
{
    deleteShaderProgram(copy.program);
    copy.program = {0, 0, 0};
    copy.inputs.program = 0;
    copy.wanted = false;
}

// Builds `copy` from its files: 0 if built, else the file at fault (1, 2;
// 3 for the link), or -1 if the context is lost or went meanwhile. A copy
// that fails is not wanted any more. In a lost context nothing is tried:
// WebKit throws where WebGL is handed the shader it could not make.
int build(Copy& copy)
{
    drop(copy);
    if (contextIsLost())
        return -1;
    const BuiltPair built = buildPairFrom(copy.files[0], copy.files[1]);
    copy.wanted = built.outcome == Outcome::built;
    if (!copy.wanted) {
        lastFailure = built.firstLogLine;
        deleteShaderProgram(built.program);
        return built.outcome == Outcome::contextLost ? -1 : built.failedStep;
    }
    copy.program = built.program;
    copy.inputs = connectInputs(copy.program.prog);
    copy.chooser = glGetUniformLocation(copy.program.prog, copy.chooserName);
    return 0;
}

// A copy wanted but not in this context (lost and given back) is built
// again from its files.
bool ready(Copy& copy)
{
    if (copy.wanted && !copy.inputs.program && !contextIsLost())
        build(copy);
    return copy.wanted && copy.inputs.program;
}

// The probe: the canvas pixel pinned (CSS pixels from the top left), the
// values the probe copy has, and what was read at the pixel: per value
// four floats, after the face slot's four.
bool pinned = false;
int pinX = 0, pinY = 0;
int valueCount = 0;
std::vector<float> readings;
int readingsTaken = 0;
double lastReadingMs = 0;
const double turningReadingMs = 100;

// The targets: `scene` as large as the drawing buffer, with a depth buffer,
// and `row`, one pixel per slot. Made on first use; 0 in a new context.
struct Targets {
    GLuint scene, sceneColour, sceneDepth;
    GLuint row, rowColour;
    int width, height, columns;
    bool floatsRenderable;
} targets{};

void deleteTargets()
{
    glDeleteFramebuffers(1, &targets.scene);
    glDeleteFramebuffers(1, &targets.row);
    glDeleteRenderbuffers(1, &targets.sceneColour);
    glDeleteRenderbuffers(1, &targets.sceneDepth);
    glDeleteRenderbuffers(1, &targets.rowColour);
    targets = {};
}

GLuint framebufferWith(GLuint colour, GLuint depth)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return framebuffer;
}

GLuint renderbuffer(GLenum format, int width, int height)
{
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return buffer;
}

// WebGL 2 draws into 32-bit float colour buffers only with the extension
// EXT_color_buffer_float, which a browser may lack.
bool makeTargets(int width, int height, int columns)
{
    if (targets.scene && targets.width == width && targets.height == height && targets.columns == columns)
        return targets.floatsRenderable;
    deleteTargets();
    emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "EXT_color_buffer_float");
    targets.width = width;
    targets.height = height;
    targets.columns = columns;
    targets.sceneColour = renderbuffer(GL_RGBA32F, width, height);
    targets.sceneDepth = renderbuffer(GL_DEPTH_COMPONENT24, width, height);
    targets.scene = framebufferWith(targets.sceneColour, targets.sceneDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    targets.rowColour = renderbuffer(GL_RGBA32F, columns, 1);
    targets.row = framebufferWith(targets.rowColour, 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targets.floatsRenderable = complete;
    return complete;
}

// The drawing buffer's pixel under the centre of canvas pixel (x, y) of the
// 400 x 400 canvas; OpenGL counts rows from the bottom.
void bufferPixel(int width, int height, int* x, int* y)
{
    *x = int(std::floor((pinX + 0.5) * width / double(canvasSize)));
    *y = height - 1 - int(std::floor((pinY + 0.5) * height / double(canvasSize)));
}

// Draws slot `slot` at pixel (x, y) of the scene target and copies that
// pixel into column `column` of the row.
void drawSlot(int slot, int column, int x, int y, const glm::mat4& modelView)
{
    glBindFramebuffer(GL_FRAMEBUFFER, targets.scene);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(probe.inputs.program);
    glUniform1i(probe.chooser, slot);
    drawCorners(probe.inputs, modelView);
    glDisable(GL_SCISSOR_TEST);  // it would clip the copy too
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.row);
    glBlitFramebuffer(x, y, x + 1, y + 1, column, 0, column + 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

const PairInputs* shownValueInputs()
{
    if (!ready(shown))
        return nullptr;
    glUseProgram(shown.inputs.program);
    glUniform1f(shown.chooser, valueScale);
    return &shown.inputs;
}

// Nothing drawn leaves the cleared (0, 0, 0, 0); the face slot writes an
// alpha of 1 wherever the pair draws. While the cube turns, the values are
// read ten times a second, which a student reads as they change: reading
// them every frame cost 1.5 to 3.7 times the picture's CPU time
// (bench/README.md).
void probeFrame(const glm::mat4& modelView, bool turning)
{
    if (!pinned || !ready(probe))
        return;
    const double now = emscripten_get_now();
    if (turning && !readings.empty() && now - lastReadingMs < turningReadingMs)
        return;
    lastReadingMs = now;
    const glm::ivec2 size = drawingBufferSize();
    const int columns = valueCount + 1;
    if (!makeTargets(size.x, size.y, columns))
        return;
    int x = 0, y = 0;
    bufferPixel(size.x, size.y, &x, &y);
    glClearColor(0, 0, 0, 0);
    for (int slot = -1; slot < valueCount; ++slot)
        drawSlot(slot, slot + 1, x, y, modelView);
    glBindFramebuffer(GL_FRAMEBUFFER, targets.row);
    readings.assign(size_t(4 * columns), 0.0f);
    glReadPixels(0, 0, columns, 1, GL_RGBA, GL_FLOAT, readings.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 1, 1, 1);
    ++readingsTaken;
}

// In a lost context, where nothing can be deleted: the copies are not
// wanted, and a restored context builds none of them.
void dropInspectorCopies()
{
    shown.wanted = probe.wanted = false;
}

void forgetInspectorContext()
{
    shown.program = probe.program = {0, 0, 0};
    shown.inputs.program = probe.inputs.program = 0;
    targets = {};
}

// What the page's script calls.
extern "C" {

// Paints the value that lab/show.* computes in place of the picture, at
// `scale` (the value that paints full brightness): 0 if its copy built;
// if not, with nothing printed and the picture back, 1 or 2 for the stage
// at fault, 3 for the link (webInspectorFailure says the driver's first
// line); -1 if the context was lost meanwhile.
EMSCRIPTEN_KEEPALIVE int webShowValue(float scale)
{
    valueScale = scale;
    const int outcome = build(shown);
    redrawIfPaused();
    return outcome;
}

EMSCRIPTEN_KEEPALIVE void webShowPicture()
{
    drop(shown);
    redrawIfPaused();
}

EMSCRIPTEN_KEEPALIVE void webSetValueScale(float scale)
{
    valueScale = scale;
    redrawIfPaused();
}

EMSCRIPTEN_KEEPALIVE const char* webInspectorFailure()
{
    return lastFailure.c_str();
}

// Builds the probe's copy, lab/probe.*, which has `count` values: 0 if it
// built; 1, 2, 3 or -1 as webShowValue; -2 if this browser cannot draw
// floats, and so no probe can read them.
EMSCRIPTEN_KEEPALIVE int webProbeValues(int count)
{
    valueCount = count > 0 ? count : 0;
    readings.clear();
    const int outcome = build(probe);
    const glm::ivec2 size = drawingBufferSize();
    if (outcome == 0 && !makeTargets(size.x, size.y, valueCount + 1)) {
        drop(probe);
        return -2;
    }
    redrawIfPaused();
    return outcome;
}

// Pins the probe at canvas pixel (x, y), in CSS pixels from the top left;
// off the canvas, unpins it.
EMSCRIPTEN_KEEPALIVE void webPinProbe(int x, int y)
{
    pinned = x >= 0 && y >= 0 && x < canvasSize && y < canvasSize;
    pinX = x;
    pinY = y;
    readings.clear();
    redrawIfPaused();
}

// The floats read at the pinned pixel (four per value, after the four of
// the face slot), or null before the first reading.
EMSCRIPTEN_KEEPALIVE const float* webProbeReadings()
{
    return readings.empty() ? nullptr : readings.data();
}

// How many readings have been taken: the page's cue that there is a new one.
EMSCRIPTEN_KEEPALIVE int webProbeReadingsTaken()
{
    return readingsTaken;
}

// The face of box_vertex that the pinned pixel lies on, or -1 where the
// pair draws nothing: the face whose normal the face slot read. What it
// read went through interpolation, so "1" may be a hair short of 1.
EMSCRIPTEN_KEEPALIVE int webProbeFace()
{
    if (readings.size() < 4 || readings[3] < 0.5f)
        return -1;
    int best = -1;
    float bestDot = 0.5f;
    for (int f = 0; f < 6; ++f) {
        const float d =
            readings[0] * box_normal[f][0] + readings[1] * box_normal[f][1] + readings[2] * box_normal[f][2];
        if (d > bestDot) {
            best = f;
            bestDot = d;
        }
    }
    return best;
}

}  // extern "C"
