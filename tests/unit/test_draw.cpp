// Drawing the cube without a context: this executable defines the four
// immediate-mode entry points itself (its definitions win over libGL's) and
// points GLEW's two multitexture pointers at recorders, so a frame becomes a
// list of calls to compare with the cube's tables.
#include "cube.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

enum class Kind { Begin, End, Normal, TexCoord2, TexCoord4, Vertex };

struct Call {
    Kind kind;
    GLenum arg;  // mode for Begin, texture unit for the texture coordinates
    std::array<float, 4> v;
};

std::vector<Call> calls;

void record(Kind kind, GLenum arg, const GLfloat* v, int count)
{
    Call call{kind, arg, {0, 0, 0, 0}};
    for (int i = 0; i < count; ++i)
        call.v[size_t(i)] = v[i];
    calls.push_back(call);
}

void GLAPIENTRY recordMultiTexCoord2fv(GLenum target, const GLfloat* v)
{
    record(Kind::TexCoord2, target, v, 2);
}

void GLAPIENTRY recordMultiTexCoord4fv(GLenum target, const GLfloat* v)
{
    record(Kind::TexCoord4, target, v, 4);
}

}  // namespace

extern "C" {

void GLAPIENTRY glBegin(GLenum mode)
{
    record(Kind::Begin, mode, nullptr, 0);
}
void GLAPIENTRY glEnd()
{
    record(Kind::End, 0, nullptr, 0);
}
void GLAPIENTRY glNormal3fv(const GLfloat* v)
{
    record(Kind::Normal, 0, v, 3);
}
void GLAPIENTRY glVertex3fv(const GLfloat* v)
{
    record(Kind::Vertex, 0, v, 3);
}

}  // extern "C"

namespace {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

// The cube face by face: outward normal and corners 0..3 of each face, in
// table order, and where s and t grow across it.
struct Face {
    Vec3 normal;
    Vec3 corner[4];
    Vec3 sGrows;
    Vec3 tGrows;
    Vec4 tangent;
};

const Face faces[6] = {
    {{0, 0, 1}, {{-2, 2, 2}, {2, 2, 2}, {2, -2, 2}, {-2, -2, 2}}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0, -1}},
    {{0, 0, -1}, {{-2, 2, -2}, {2, 2, -2}, {2, -2, -2}, {-2, -2, -2}}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0, 1}},
    {{0, 1, 0}, {{-2, 2, -2}, {2, 2, -2}, {2, 2, 2}, {-2, 2, 2}}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0, -1}},
    {{0, -1, 0}, {{-2, -2, -2}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2}}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0, 1}},
    {{-1, 0, 0}, {{-2, 2, 2}, {-2, 2, -2}, {-2, -2, -2}, {-2, -2, 2}}, {0, 0, -1}, {0, -1, 0}, {0, 0, -1, 1}},
    {{1, 0, 0}, {{2, 2, 2}, {2, 2, -2}, {2, -2, -2}, {2, -2, 2}}, {0, 0, -1}, {0, -1, 0}, {0, 0, -1, -1}},
};

const float cornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

Vec3 row3(const float* v)
{
    return {v[0], v[1], v[2]};
}
Vec3 xyz(const std::array<float, 4>& v)
{
    return {v[0], v[1], v[2]};
}

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 unit(const Vec3& a)
{
    const float len = std::sqrt(dot(a, a));
    return {a[0] / len, a[1] / len, a[2] / len};
}

std::vector<Call> drawOneFrame()
{
    calls.clear();
    __glewMultiTexCoord2fv = recordMultiTexCoord2fv;
    __glewMultiTexCoord4fv = recordMultiTexCoord4fv;
    rysujSzescian();
    __glewMultiTexCoord2fv = nullptr;
    __glewMultiTexCoord4fv = nullptr;
    return calls;
}

// Tables

TEST(CubeTables, MatchTheFaceTable)
{
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        EXPECT_EQ(row3(box_normal[f]), faces[f].normal);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(row3(box_vertex[4 * f + k]), faces[f].corner[k]) << "corner " << k;
            EXPECT_EQ(box_texcoord[4 * f + k][0], cornerUv[k][0]) << "corner " << k;
            EXPECT_EQ(box_texcoord[4 * f + k][1], cornerUv[k][1]) << "corner " << k;
        }
    }
}

TEST(CubeTables, EveryFaceIsASquareOnItsOutwardPlane)
{
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const Vec3 n = row3(box_normal[f]);
        EXPECT_FLOAT_EQ(dot(n, n), 1.0f);
        Vec3 centre = {0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const Vec3 c = row3(box_vertex[4 * f + k]);
            // Half-size 2 and outward: every corner lies 2 along the normal.
            EXPECT_FLOAT_EQ(dot(c, n), 2.0f) << "corner " << k;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(std::fabs(c[size_t(i)]), 2.0f) << "corner " << k;
                centre[size_t(i)] += c[size_t(i)] / 4;
            }
        }
        EXPECT_EQ(centre, (Vec3{2 * n[0], 2 * n[1], 2 * n[2]}));
        // Corners go round the square: 0 -> 1 -> 2 -> 3 are its four edges.
        const Vec3 c0 = row3(box_vertex[4 * f]);
        const Vec3 c1 = row3(box_vertex[4 * f + 1]);
        const Vec3 c2 = row3(box_vertex[4 * f + 2]);
        const Vec3 c3 = row3(box_vertex[4 * f + 3]);
        EXPECT_EQ(minus(c1, c0), minus(c2, c3));
        EXPECT_FLOAT_EQ(dot(minus(c1, c0), minus(c3, c0)), 0.0f);
        EXPECT_FLOAT_EQ(dot(minus(c1, c0), minus(c1, c0)), 16.0f);
        EXPECT_FLOAT_EQ(dot(minus(c3, c0), minus(c3, c0)), 16.0f);
        // Texture s grows from corner 0 to 1, t from corner 0 to 3.
        EXPECT_EQ(unit(minus(c1, c0)), faces[f].sGrows);
        EXPECT_EQ(unit(minus(c3, c0)), faces[f].tGrows);
    }
}

TEST(CubeTables, SixFacesCoverTheEightCornersOfTheCube)
{
    // Each of the 8 corners of the cube belongs to exactly 3 faces.
    for (int sx : {-2, 2})
        for (int sy : {-2, 2})
            for (int sz : {-2, 2}) {
                const Vec3 corner = {float(sx), float(sy), float(sz)};
                int uses = 0;
                for (int r = 0; r < 24; ++r)
                    uses += row3(box_vertex[r]) == corner;
                EXPECT_EQ(uses, 3) << sx << ", " << sy << ", " << sz;
            }
    // And the six normals are the six axis directions, each once.
    for (int f = 0; f < 6; ++f)
        for (int g = f + 1; g < 6; ++g)
            EXPECT_NE(row3(box_normal[f]), row3(box_normal[g])) << f << " and " << g;
}

// Drawing

// One GL_QUADS batch of 24 vertices: per face its normal, then per corner
// texture coordinate on unit 0, the face tangent on unit 1 and the position.
// Nothing else, in that order.
TEST(CubeDrawing, SendsOneQuadBatchOfFacesAndCornersInTableOrder)
{
    const std::vector<Call> frame = drawOneFrame();
    // begin, 6 x (normal + 4 x 3 calls), end
    ASSERT_EQ(frame.size(), 1 + 6 * (1 + 4 * 3) + 1u);
    EXPECT_EQ(frame.front().kind, Kind::Begin);
    EXPECT_EQ(frame.front().arg, GLenum(GL_QUADS));
    EXPECT_EQ(frame.back().kind, Kind::End);
    size_t at = 1;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        const Call& normal = frame[at++];
        ASSERT_EQ(normal.kind, Kind::Normal);
        EXPECT_EQ(xyz(normal.v), faces[f].normal);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("corner " + std::to_string(k));
            const Call& uv = frame[at++];
            const Call& tangent = frame[at++];
            const Call& vertex = frame[at++];
            ASSERT_EQ(uv.kind, Kind::TexCoord2);
            EXPECT_EQ(uv.arg, GLenum(GL_TEXTURE0));
            EXPECT_EQ(uv.v[0], cornerUv[k][0]);
            EXPECT_EQ(uv.v[1], cornerUv[k][1]);
            ASSERT_EQ(tangent.kind, Kind::TexCoord4);
            EXPECT_EQ(tangent.arg, GLenum(GL_TEXTURE1));
            ASSERT_EQ(vertex.kind, Kind::Vertex);
            EXPECT_EQ(xyz(vertex.v), faces[f].corner[k]);
        }
    }
}

TEST(CubeDrawing, EachFaceCarriesItsTangentOnUnitOne)
{
    const std::vector<Call> frame = drawOneFrame();
    std::vector<Vec4> tangents;
    for (const Call& c : frame)
        if (c.kind == Kind::TexCoord4)
            tangents.push_back(c.v);
    ASSERT_EQ(tangents.size(), 24u);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            const Vec4& t = tangents[size_t(4 * f + k)];
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(t[size_t(i)], faces[f].tangent[size_t(i)], 1e-6f)
                    << "face " << f << " corner " << k << " component " << i;
            // The handedness is a sign, compared exactly.
            EXPECT_EQ(t[3], faces[f].tangent[3]) << "face " << f << " corner " << k;
            // One value per face, the same for all its corners.
            EXPECT_EQ(t, tangents[size_t(4 * f)]) << "face " << f << " corner " << k;
        }
}

TEST(CubeDrawing, EveryFrameSendsTheSameCalls)
{
    const std::vector<Call> first = drawOneFrame();
    const std::vector<Call> second = drawOneFrame();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].kind, second[i].kind) << "call " << i;
        EXPECT_EQ(first[i].arg, second[i].arg) << "call " << i;
        EXPECT_EQ(first[i].v, second[i].v) << "call " << i;
    }
}

}  // namespace
