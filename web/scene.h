// What the page's drawing files share (main.cpp draws the picture;
// inspector.cpp paints a value of the pair and reads values back at a pixel;
// frames.cpp draws the tangent frames over the cube): the cube's corners as
// this frame sends them, and a program's inputs found by name.
#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <string>

#include "shaders.h"

// The canvas's size in CSS pixels, as the desktop window's is in pixels.
inline constexpr int canvasSize = 400;

// Light 0's position in eye space, as the desktop program gives it: a
// directional light from (1, 1, 1).
inline constexpr float light_position[4] = {1, 1, 1, 0};

// Where a linked program's inputs are; -1 for one it does not have.
struct PairInputs {
    GLuint program;
    GLint vertex, normal, texCoord0, texCoord1, colour;
    GLint modelView, projection, normalMatrix;
};

// Finds the inputs of `program`, makes it the program in use and gives it
// the light, the material and the two samplers, which do not change while
// it lives.
PairInputs connectInputs(GLuint program);

// Draws the corners of the frame being drawn (the tangents of this frame,
// as drawCube computed them) with `inputs`'s program, seen through
// `modelView` and the window's projection. The program becomes the one in
// use.
void drawCorners(const PairInputs& inputs, const glm::mat4& modelView);

// Switches every vertex array off: one left on for an input the program in
// use lacks would be read from nothing, and Firefox then draws nothing at
// all.
void switchOffVertexArrays();

// The drawing buffer's size in pixels: devicePixelRatio times the canvas's
// 400 x 400 CSS pixels.
glm::ivec2 drawingBufferSize();

// Binds the cube's buffer again after something else has drawn from a
// buffer of its own, and has the next drawCorners point the arrays anew.
void reclaimCubeArrays();

// The window's projection, and the face tangents (x, y, z, handedness) of
// the frame being drawn, one per face of box_vertex.
extern glm::mat4 projection;
extern float faceTangents[6][4];

enum class Outcome { built, failed, contextLost };

// A pair built from the two files as the page builds the student's pair
// (behind the preambles), and not installed; nothing is printed. Failed,
// `failedStep` is the file at fault (1: vertex, 2: fragment, 3: the link),
// `failedObject` the shader or program that failed its check (0 for a file
// that could not be read) and `firstLogLine` the first line of its log.
struct BuiltPair {
    Outcome outcome;
    ShaderProgram program;
    int failedStep;
    GLuint failedObject;
    std::string firstLogLine;
};
BuiltPair buildPairFrom(const char* vertFile, const char* fragFile);

bool contextIsLost();

// The inspector (inspector.cpp): the program that draws the cube in place
// of the pair in use while a value is shown, or null; the probe's passes
// after a frame is drawn (while `turning`, not after every frame);
// forgetting everything of a lost context; and dropping the copies of a
// pair no longer in use.
const PairInputs* shownValueInputs();
void probeFrame(const glm::mat4& modelView, bool turning);
void forgetInspectorContext();
void dropInspectorCopies();

// The tangent frames (frames.cpp), drawn over the frame just drawn when
// they are switched on.
void drawTangentFramesIfShown(const glm::mat4& modelView);
void forgetFramesContext();

// Draws the frame on the canvas again, if the cube stands paused: a change
// of what is shown appears at once (main.cpp).
void redrawIfPaused();
