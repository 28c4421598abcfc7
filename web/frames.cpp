// The tangent frames drawn over the cube, as a teacher draws them on the
// board: on every face that shows, from the face's centre, its tangent T
// (red), its bitangent B = w (N x T) (green) and its normal N (blue), and
// once the direction towards the light (yellow), from the cube's centre. A
// face whose handedness w is -1, where the texture lies mirrored, gets a
// white ring round the frame's foot; the page says in words which faces
// those are (inspector.js asks webFacesShown and webMirroredFacesShown).
//
// T and w are the ones the cube is drawn with in this very frame:
// faceTangents, which main.cpp's drawCube fills from CalcTangentVector.
// The arrows are flat shapes a few pixels wide, worked out in screen space
// and drawn over the picture without the depth test: WebGL draws lines
// only one pixel wide. Each has a black rim, so that it shows on any
// colour of the texture. Switched off, nothing here runs.
#include <GL/glew.h>
#include <emscripten.h>
#include <glm/glm.hpp>

#include <cmath>
#include <vector>

#include "cube.h"
#include "scene.h"
#include "shaders.h"

namespace {

bool framesShown = false;
int facesShown = 0;     // bit f: face f of box_vertex faces the viewer
int mirroredShown = 0;  // of those, the faces whose handedness is -1

const char* const vertSource = "attribute vec2 position;\n"  // in clip space
                               "attribute vec3 colour;\n"
                               "varying vec3 tint;\n"
                               "void main() { tint = colour; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* const fragSource = "precision mediump float;\n"
                               "varying vec3 tint;\n"
                               "void main() { gl_FragColor = vec4(tint, 1.0); }\n";

ShaderProgram program{0, 0, 0};
GLuint buffer = 0;
GLint positionAt = -1, colourAt = -1;

struct ShapeVertex {
    float x, y;  // clip space
    float colour[3];
};

// Sizes in CSS pixels; the drawing buffer has devicePixelRatio times more.
const float shaftWidth = 2.5f;
const float rimWidth = 1.5f;
const float headLength = 9;
const float headWidth = 8;
const float arrowLength = 1.3f;  // in the cube's units: a face is 4 wide
const float lightLength = 4;
const float ringRadius = 0.3f;

const glm::vec3 black(0, 0, 0);
const glm::vec3 white(1, 1, 1);
const glm::vec3 red(1, 0, 0);
const glm::vec3 green(0, 0.8f, 0);
const glm::vec3 blue(0.2f, 0.4f, 1);
const glm::vec3 yellow(1, 0.85f, 0);

// Turns the cube's points into the drawing buffer's pixels and collects
// the triangles of the shapes drawn there.
struct Canvas {
    glm::mat4 toClip;
    glm::vec2 size;
    float scale;  // drawing-buffer pixels per CSS pixel
    std::vector<ShapeVertex>& triangles;

    glm::vec2 pixel(const glm::vec3& p) const
    {
        const glm::vec4 clip = toClip * glm::vec4(p, 1);
        return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
    }

    void triangle(glm::vec2 p, glm::vec2 q, glm::vec2 r, const glm::vec3& colour)
    {
        for (const glm::vec2& v : {p, q, r}) {
            const glm::vec2 clip = v / size * 2.0f - 1.0f;
            triangles.push_back({clip.x, clip.y, {colour.r, colour.g, colour.b}});
        }
    }

    // A band `width` CSS pixels wide from p to q, its ends pushed out by
    // `overhang`.
    void band(glm::vec2 p, glm::vec2 q, float width, float overhang, const glm::vec3& colour)
    {
        const float length = glm::length(q - p);
        if (length < 1e-3f)
            return;
        const glm::vec2 along = (q - p) / length;
        const glm::vec2 across = glm::vec2(-along.y, along.x) * (width * scale / 2);
        p -= along * (overhang * scale);
        q += along * (overhang * scale);
        triangle(p - across, q - across, q + across, colour);
        triangle(p - across, q + across, p + across, colour);
    }
};

// An arrow from `from` to `to` (the cube's points), first in black a rim
// wider, then in its colour.
void arrow(Canvas& canvas, const glm::vec3& from, const glm::vec3& to, const glm::vec3& colour)
{
    const glm::vec2 p = canvas.pixel(from), q = canvas.pixel(to);
    const float length = glm::length(q - p);
    if (length < 1)
        return;  // seen end on
    const glm::vec2 along = (q - p) / length;
    const glm::vec2 across(-along.y, along.x);
    const float head = glm::min(headLength * canvas.scale, length / 2);
    const glm::vec2 neck = q - along * head;
    for (const float rim : {rimWidth, 0.0f}) {
        const glm::vec3& paint = rim > 0 ? black : colour;
        canvas.band(p, neck, shaftWidth + 2 * rim, rim, paint);
        const float halfHead = (headWidth / 2 + rim) * canvas.scale;
        const glm::vec2 tip = q + along * (rim * 2 * canvas.scale);
        const glm::vec2 back = neck - along * (rim * canvas.scale);
        canvas.triangle(tip, back + across * halfHead, back - across * halfHead, paint);
    }
}

// A ring round `centre` in the plane of the face with tangent `t` and
// bitangent `b`.
void ring(Canvas& canvas, const glm::vec3& centre, const glm::vec3& t, const glm::vec3& b)
{
    const int segments = 16;
    for (const float rim : {rimWidth, 0.0f}) {
        for (int k = 0; k < segments; ++k) {
            const float a0 = 6.2831853f * float(k) / segments, a1 = 6.2831853f * float(k + 1) / segments;
            const glm::vec3 p = centre + ringRadius * (std::cos(a0) * t + std::sin(a0) * b);
            const glm::vec3 q = centre + ringRadius * (std::cos(a1) * t + std::sin(a1) * b);
            canvas.band(canvas.pixel(p), canvas.pixel(q), shaftWidth + 2 * rim, rim, rim > 0 ? black : white);
        }
    }
}

// Faces the viewer: the face's normal, turned into eye space, points
// towards the eye from the face's centre.
bool facesViewer(int f, const glm::mat4& modelView, const glm::vec3& centre)
{
    const glm::vec3 normal = glm::mat3(modelView) * glm::vec3(box_normal[f][0], box_normal[f][1], box_normal[f][2]);
    const glm::vec3 eyeToCentre = glm::vec3(modelView * glm::vec4(centre, 1));
    return glm::dot(normal, -eyeToCentre) > 0;
}

void addFaceFrames(Canvas& canvas, const glm::mat4& modelView)
{
    facesShown = mirroredShown = 0;
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 n(box_normal[f][0], box_normal[f][1], box_normal[f][2]);
        const glm::vec3 centre = 2.0f * n;  // the cube's half-size is 2
        if (!facesViewer(f, modelView, centre))
            continue;
        const glm::vec3 t(faceTangents[f][0], faceTangents[f][1], faceTangents[f][2]);
        const float w = faceTangents[f][3];
        const glm::vec3 b = w * glm::cross(n, t);
        facesShown |= 1 << f;
        if (w < 0) {
            mirroredShown |= 1 << f;
            ring(canvas, centre, t, b);
        }
        arrow(canvas, centre, centre + arrowLength * t, red);
        arrow(canvas, centre, centre + arrowLength * b, green);
        arrow(canvas, centre, centre + arrowLength * n, blue);
    }
}

// The light is fixed in eye space, as the pair reads it; the transposed
// rotation turns it back into the cube's space.
void addLight(Canvas& canvas, const glm::mat4& modelView)
{
    const glm::vec3 fromLight0(light_position[0], light_position[1], light_position[2]);
    const glm::vec3 towardsLight = glm::normalize(fromLight0) * glm::mat3(modelView);
    arrow(canvas, glm::vec3(0), lightLength * towardsLight, yellow);
}

bool buildProgram()
{
    const GLuint failed = buildShaderProgram(vertSource, fragSource, &program);
    if (failed) {
        deleteShaderProgram(program);
        program = {0, 0, 0};
        return false;
    }
    positionAt = glGetAttribLocation(program.prog, "position");
    colourAt = glGetAttribLocation(program.prog, "colour");
    glGenBuffers(1, &buffer);
    return true;
}

// The cube's arrays point at the cube's buffer; these at this one, and the
// cube's are given back for whatever draws the cube next.
void drawTriangles(const std::vector<ShapeVertex>& triangles)
{
    glUseProgram(program.prog);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(ShapeVertex)), triangles.data(), GL_STREAM_DRAW);
    switchOffVertexArrays();
    glEnableVertexAttribArray(GLuint(positionAt));
    glVertexAttribPointer(GLuint(positionAt), 2, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glEnableVertexAttribArray(GLuint(colourAt));
    glVertexAttribPointer(GLuint(colourAt), 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                          reinterpret_cast<const void*>(offsetof(ShapeVertex, colour)));
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    glEnable(GL_DEPTH_TEST);
    reclaimCubeArrays();
}

}  // namespace

void drawTangentFramesIfShown(const glm::mat4& modelView)
{
    if (!framesShown || (!program.prog && !buildProgram()))
        return;
    // Every frame's arrows in one vector, which keeps its room.
    static std::vector<ShapeVertex> triangles;
    triangles.clear();
    const glm::vec2 size(drawingBufferSize());
    Canvas canvas{projection * modelView, size, size.x / canvasSize, triangles};
    addFaceFrames(canvas, modelView);
    addLight(canvas, modelView);
    drawTriangles(canvas.triangles);
}

void forgetFramesContext()
{
    program = {0, 0, 0};
    buffer = 0;
}

// What the page's script calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void webShowTangentFrames(int on)
{
    framesShown = on != 0;
    if (!framesShown)
        facesShown = mirroredShown = 0;
    redrawIfPaused();
}

// Of the frame last drawn with the frames on: bit f set for face f of
// box_vertex (+z, -z, +y, -y, -x, +x) if it faces the viewer, and of those
// the mirrored ones.
EMSCRIPTEN_KEEPALIVE int webFacesShown()
{
    return facesShown;
}
EMSCRIPTEN_KEEPALIVE int webMirroredFacesShown()
{
    return mirroredShown;
}

}  // extern "C"
