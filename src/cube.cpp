// Cube geometry: the constant mesh tables, the per-face tangent frame that
// the emboss shaders need, and immediate-mode drawing. Nothing is cached:
// the six tangents are recomputed every frame from the tables.
#include "cube.h"

#include <GL/glew.h>

#include <cmath>

// Face f, corner k: row 4f + k. Faces: +z, -z, +y, -y, -x, +x. The tables
// keep one face to a row, by hand.
// clang-format off
const float box_vertex[24][3] = {
    {-2,  2,  2}, { 2,  2,  2}, { 2, -2,  2}, {-2, -2,  2},
    {-2,  2, -2}, { 2,  2, -2}, { 2, -2, -2}, {-2, -2, -2},
    {-2,  2, -2}, { 2,  2, -2}, { 2,  2,  2}, {-2,  2,  2},
    {-2, -2, -2}, { 2, -2, -2}, { 2, -2,  2}, {-2, -2,  2},
    {-2,  2,  2}, {-2,  2, -2}, {-2, -2, -2}, {-2, -2,  2},
    { 2,  2,  2}, { 2,  2, -2}, { 2, -2, -2}, { 2, -2,  2},
};

// Face f, corner k: row 4f + k. Every face maps the whole texture the same way.
const float box_texcoord[24][2] = {
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
    {0, 0}, {1, 0}, {1, 1}, {0, 1},
};

// Face f: outward unit normal.
const float box_normal[6][3] = {
    { 0,  0,  1},
    { 0,  0, -1},
    { 0,  1,  0},
    { 0, -1,  0},
    {-1,  0,  0},
    { 1,  0,  0},
};
// clang-format on

// `len > 0` is false for NaN too, so a broken vector is left untouched
// instead of being divided into garbage.
void vecNormalize3(float* vec)
{
    const float len = float(std::sqrt(double(vec[0]) * vec[0] + double(vec[1]) * vec[1] + double(vec[2]) * vec[2]));
    if (len > 0) {
        vec[0] /= len;
        vec[1] /= len;
        vec[2] /= len;
    }
}

void vecNormalize2(float* vec)
{
    const float len = float(std::sqrt(double(vec[0]) * vec[0] + double(vec[1]) * vec[1]));
    if (len > 0) {
        vec[0] /= len;
        vec[1] /= len;
    }
}

// Solves edge = du * T + dv * B for T (and B) from two edges of the triangle.
// Both position edges and both texture edges are normalised first, so the
// frame depends only on the edges' directions, never on the face's size or
// the texture's scale. The normal does not steer T; it only decides the
// handedness: +1 when n x T points the way t grows in the texture (B), -1
// when the texture is mirrored on this face.
void CalcTangentVector(const float* pos1, const float* pos2, const float* pos3, const float* texCoord1,
                       const float* texCoord2, const float* texCoord3, const float* normal, float* tangent)
{
    float edge1[3] = {pos2[0] - pos1[0], pos2[1] - pos1[1], pos2[2] - pos1[2]};
    float edge2[3] = {pos3[0] - pos1[0], pos3[1] - pos1[1], pos3[2] - pos1[2]};
    vecNormalize3(edge1);
    vecNormalize3(edge2);

    float texEdge1[2] = {texCoord2[0] - texCoord1[0], texCoord2[1] - texCoord1[1]};
    float texEdge2[2] = {texCoord3[0] - texCoord1[0], texCoord3[1] - texCoord1[1]};
    vecNormalize2(texEdge1);
    vecNormalize2(texEdge2);

    const float n[3] = {normal[0], normal[1], normal[2]};

    // With unit texture edges det is the sine of the angle between them.
    // Within ~0.06 degrees of parallel (or with a zero edge) the solve is
    // meaningless, so a fixed frame stands in rather than dividing by ~0.
    float det = float(double(texEdge1[0]) * texEdge2[1] - double(texEdge1[1]) * texEdge2[0]);
    float t[3] = {1, 0, 0};
    float b[3] = {0, 1, 0};
    if (!(det < 0.001f && det > -0.001f)) {
        det = 1.0f / det;
        for (int k = 0; k < 3; ++k) {
            t[k] = float((double(texEdge2[1]) * edge1[k] - double(texEdge1[1]) * edge2[k]) * det);
            b[k] = float((-double(texEdge2[0]) * edge1[k] + double(texEdge1[0]) * edge2[k]) * det);
        }
        vecNormalize3(t);
        vecNormalize3(b);
    }

    const float bitangent[3] = {
        float(double(n[1]) * t[2] - double(n[2]) * t[1]),
        float(double(n[2]) * t[0] - double(n[0]) * t[2]),
        float(double(n[0]) * t[1] - double(n[1]) * t[0]),
    };
    float handedness = float(double(bitangent[0]) * b[0] + double(bitangent[1]) * b[1] + double(bitangent[2]) * b[2]);
    handedness = handedness < 0 ? -1.0f : 1.0f;

    tangent[0] = t[0];
    tangent[1] = t[1];
    tangent[2] = t[2];
    tangent[3] = handedness;
}

// Corners 0, 1 and 3 span the face: both edges leave corner 0, and on every
// face their texture edges are (1, 0) and (0, 1), so the solve is exact.
void rysujSzescian()
{
    float tang[4];
    glBegin(GL_QUADS);
    for (int i = 0; i < 6; ++i) {
        glNormal3fv(box_normal[i]);
        CalcTangentVector(box_vertex[4 * i], box_vertex[4 * i + 1], box_vertex[4 * i + 3], box_texcoord[4 * i],
                          box_texcoord[4 * i + 1], box_texcoord[4 * i + 3], box_normal[i], tang);
        for (int j = 0; j < 4; ++j) {
            glMultiTexCoord2fv(GL_TEXTURE0, box_texcoord[4 * i + j]);
            glMultiTexCoord4fv(GL_TEXTURE1, tang);
            glVertex3fv(box_vertex[4 * i + j]);
        }
    }
    glEnd();
}
