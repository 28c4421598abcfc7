// Normalisation and the per-face tangent frame. The expected values are the
// hand-worked triangles and properties of the frame (invariances, the fixed
// fallback, the handedness rule), never a second copy of the solve.
#include "cube.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;
using Tangent = std::array<float, 4>;

const float nan = std::numeric_limits<float>::quiet_NaN();

// One call's worth of input: corners 1..3, their texture coordinates, the
// normal. Corner 1 is where both edges start.
struct Triangle {
    Vec3 p1, p2, p3;
    Vec2 t1, t2, t3;
    Vec3 n;
};

std::ostream& operator<<(std::ostream& out, const Triangle& tri)
{
    auto put = [&out](const char* name, const float* v, int count) {
        out << name << "(";
        for (int i = 0; i < count; ++i)
            out << (i ? ", " : "") << v[i];
        out << ") ";
    };
    put("p1", tri.p1.data(), 3);
    put("p2", tri.p2.data(), 3);
    put("p3", tri.p3.data(), 3);
    put("t1", tri.t1.data(), 2);
    put("t2", tri.t2.data(), 2);
    put("t3", tri.t3.data(), 2);
    put("n", tri.n.data(), 3);
    return out;
}

Tangent tangentOf(const Triangle& tri)
{
    // Poisoned so a component the function forgets to write shows up.
    Tangent out = {nan, nan, nan, nan};
    CalcTangentVector(tri.p1.data(), tri.p2.data(), tri.p3.data(), tri.t1.data(), tri.t2.data(), tri.t3.data(),
                      tri.n.data(), out.data());
    return out;
}

Triangle withSecondAndThirdSwapped(Triangle tri)
{
    std::swap(tri.p2, tri.p3);
    std::swap(tri.t2, tri.t3);
    return tri;
}

Triangle withNormal(Triangle tri, const Vec3& n)
{
    tri.n = n;
    return tri;
}

void expectTangentNear(const Tangent& actual, const Tangent& expected, float tolerance = 1e-6f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    // The handedness is a sign, not a measurement: it must be exactly +-1.
    EXPECT_EQ(actual[3], expected[3]) << "handedness";
}

// The +z face of the cube, corners 0, 1 and 3.
const Triangle frontFace = {{-2, 2, 2}, {2, 2, 2}, {-2, -2, 2}, {0, 0}, {1, 0}, {0, 1}, {0, 0, 1}};

// Edges of different length and texture edges that are not orthogonal: the
// case where normalising the edges first changes the answer.
const Triangle skewed = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 0, 1}};
const Tangent skewedTangent = {std::sqrt(2.0f / 3.0f), -1.0f / std::sqrt(3.0f), 0, 1};

// Nothing special about these: tilted in space, arbitrary texture mapping.
// Seen from the side the normal points to, `oblique` turns the same way from
// its first edge to its second in space as in texture space; `mirrored` turns
// the other way, so its texture is mirrored.
const Triangle oblique = {{0.5f, -1, 2}, {2.5f, 0.5f, 1}, {-0.5f, 1, 3.5f},   {0.2f, 0.1f},
                          {0.9f, 0.3f},  {0.35f, 0.8f},   {0.3f, -0.4f, 0.8f}};
const Triangle mirrored = {{1, 1, 0}, {1, 3, 1}, {3, 1, -1}, {0.6f, 0.6f}, {0.1f, 0.7f}, {0.55f, 1}, {-1, 0.5f, 0.2f}};

// Normalise

struct Normalise3Case {
    Vec3 in;
    Vec3 out;
};

TEST(VecNormalize3, ScalesToUnitLength)
{
    const Normalise3Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, {0, 0, -1}},
        {{-1, 2, -2}, {-1.0f / 3, 2.0f / 3, -2.0f / 3}},
        {{1, 0, 0}, {1, 0, 0}},
        // Squares summed as floats would underflow to 0 here and leave the
        // vector as it is, or overflow to infinity and zero it.
        {{1e-30f, 0, 0}, {1, 0, 0}},
        {{3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}},
    };
    for (const auto& c : cases) {
        float v[4] = {c.in[0], c.in[1], c.in[2], 42.0f};
        vecNormalize3(v);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v[i], c.out[i])
                << "input " << c.in[0] << ", " << c.in[1] << ", " << c.in[2] << " component " << i;
        EXPECT_EQ(v[3], 42.0f) << "wrote past the third component";
    }
}

TEST(VecNormalize3, LeavesZeroAndNanVectorsExactlyAsTheyAre)
{
    const Vec3 cases[] = {
        {0, 0, 0}, {-0.0f, 0, -0.0f}, {nan, 3, 4}, {3, nan, 4}, {1, 2, nan},
    };
    for (const auto& c : cases) {
        float v[3] = {c[0], c[1], c[2]};
        vecNormalize3(v);
        EXPECT_EQ(0, std::memcmp(v, c.data(), sizeof v))
            << "input " << c[0] << ", " << c[1] << ", " << c[2] << " became " << v[0] << ", " << v[1] << ", " << v[2];
    }
}

TEST(VecNormalize2, ScalesToUnitLengthAndTouchesOnlyTwoComponents)
{
    const std::pair<Vec2, Vec2> cases[] = {
        {{3, 4}, {0.6f, 0.8f}},
        {{0, -5}, {0, -1}},
        {{-7, 0}, {-1, 0}},
        {{1, 1}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
        {{1e-30f, -1e-30f}, {std::sqrt(0.5f), -std::sqrt(0.5f)}},
    };
    for (const auto& [in, out] : cases) {
        float v[3] = {in[0], in[1], 42.0f};
        vecNormalize2(v);
        EXPECT_FLOAT_EQ(v[0], out[0]) << "input " << in[0] << ", " << in[1];
        EXPECT_FLOAT_EQ(v[1], out[1]) << "input " << in[0] << ", " << in[1];
        EXPECT_EQ(v[2], 42.0f) << "wrote past the second component";
    }
}

TEST(VecNormalize2, LeavesZeroAndNanVectorsExactlyAsTheyAre)
{
    const Vec2 cases[] = {{0, 0}, {-0.0f, 0}, {nan, 1}, {1, nan}};
    for (const auto& c : cases) {
        float v[2] = {c[0], c[1]};
        vecNormalize2(v);
        EXPECT_EQ(0, std::memcmp(v, c.data(), sizeof v)) << "input " << c[0] << ", " << c[1];
    }
}

// Worked examples

TEST(CalcTangentVector, FrontFaceOfTheCube)
{
    expectTangentNear(tangentOf(frontFace), {1, 0, 0, -1});
    // Same corners seen from the other side: the texture is mirrored.
    expectTangentNear(tangentOf(withNormal(frontFace, {0, 0, -1})), {1, 0, 0, +1});
}

TEST(CalcTangentVector, UnequalEdgesUseEdgeDirectionsNotLengths)
{
    const Tangent t = tangentOf(skewed);
    expectTangentNear(t, skewedTangent);
    // What the solve gives from the raw edges; it must not be this.
    EXPECT_GT(std::fabs(t[0] - 2.0f / std::sqrt(5.0f)), 0.01f);
}

TEST(CalcTangentVector, EdgeLengthAndTextureScaleDoNotMatter)
{
    struct Case {
        const char* what;
        Triangle base;
        Triangle changed;
    };
    const Case cases[] = {
        {"stretched edges, scaled texture edges",
         skewed,
         {{0, 0, 0}, {20, 0, 0}, {0, 0.5f, 0}, {0, 0}, {3, 3}, {0, 7}, {0, 0, 1}}},
        {"moved in space and in texture space",
         skewed,
         {{5, -3, 1}, {7, -3, 1}, {5, -2, 1}, {10, -4}, {11, -3}, {10, -3}, {0, 0, 1}}},
        {"longer normal", skewed, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 0, 25}}},
        {"each edge stretched by its own factor",
         oblique,
         {{0.5f, -1, 2},
          {0.5f + 3 * 2.0f, -1 + 3 * 1.5f, 2 - 3 * 1.0f},
          {0.5f - 0.25f * 1.0f, -1 + 0.25f * 2.0f, 2 + 0.25f * 1.5f},
          {0.2f, 0.1f},
          {0.2f + 4 * 0.7f, 0.1f + 4 * 0.2f},
          {0.2f + 0.5f * 0.15f, 0.1f + 0.5f * 0.7f},
          {0.3f, -0.4f, 0.8f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectTangentNear(tangentOf(c.changed), tangentOf(c.base), 2e-6f);
    }
    expectTangentNear(tangentOf(cases[0].changed), skewedTangent);
}

// Properties

TEST(CalcTangentVector, SwappingSecondAndThirdCornerChangesNothing)
{
    for (const Triangle& tri : {frontFace, skewed, oblique, mirrored}) {
        SCOPED_TRACE(::testing::PrintToString(tri));
        expectTangentNear(tangentOf(withSecondAndThirdSwapped(tri)), tangentOf(tri), 1e-6f);
    }
}

TEST(CalcTangentVector, FlippingTheNormalFlipsOnlyTheHandedness)
{
    for (const Triangle& tri : {frontFace, skewed, oblique, mirrored}) {
        SCOPED_TRACE(::testing::PrintToString(tri));
        const Tangent up = tangentOf(tri);
        const Tangent down = tangentOf(withNormal(tri, {-tri.n[0], -tri.n[1], -tri.n[2]}));
        expectTangentNear(down, {up[0], up[1], up[2], -up[3]}, 0);
    }
}

TEST(CalcTangentVector, GeneralTangentIsAUnitVectorInThePlaneOfTheEdges)
{
    for (const Triangle& tri : {skewed, oblique, mirrored}) {
        SCOPED_TRACE(::testing::PrintToString(tri));
        const Tangent t = tangentOf(tri);
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0f, 1e-6f);
        const Vec3 e1 = {tri.p2[0] - tri.p1[0], tri.p2[1] - tri.p1[1], tri.p2[2] - tri.p1[2]};
        const Vec3 e2 = {tri.p3[0] - tri.p1[0], tri.p3[1] - tri.p1[1], tri.p3[2] - tri.p1[2]};
        const Vec3 across = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const float acrossLength = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
        EXPECT_NEAR((t[0] * across[0] + t[1] * across[1] + t[2] * across[2]) / acrossLength, 0, 1e-5f);
        EXPECT_TRUE(t[3] == 1.0f || t[3] == -1.0f) << t[3];
    }
}

// The sign says whether the texture is mirrored on the triangle as seen from
// the normal's side, whatever the triangle's tilt.
TEST(CalcTangentVector, HandednessTellsAMirroredMapping)
{
    EXPECT_EQ(tangentOf(oblique)[3], 1.0f);
    EXPECT_EQ(tangentOf(mirrored)[3], -1.0f);
}

TEST(CalcTangentVector, ZeroNormalOrNormalAlongTheTangentGivesPositiveHandedness)
{
    // Without the zero normal these would give -1 (front face) and +1
    // (skewed); with it there is no cross product to test against.
    expectTangentNear(tangentOf(withNormal(frontFace, {0, 0, 0})), {1, 0, 0, 1});
    expectTangentNear(tangentOf(withNormal(skewed, {0, 0, 0})), skewedTangent);
    expectTangentNear(tangentOf(withNormal(frontFace, {5, 0, 0})), {1, 0, 0, 1});
    expectTangentNear(tangentOf(withNormal(frontFace, {-3, 0, 0})), {1, 0, 0, 1});
}

TEST(CalcTangentVector, DoesNotModifyItsInputs)
{
    for (Triangle tri : {frontFace, skewed, oblique}) {
        const Triangle before = tri;
        Tangent out{};
        CalcTangentVector(tri.p1.data(), tri.p2.data(), tri.p3.data(), tri.t1.data(), tri.t2.data(), tri.t3.data(),
                          tri.n.data(), out.data());
        EXPECT_EQ(0, std::memcmp(&tri, &before, sizeof tri)) << before;
    }
    // The same buffer passed as more than one input is still only read.
    const Vec3 corner = {1, 2, 3};
    const Vec2 uv = {0.5f, 0.5f};
    Vec3 shared = corner;
    Vec2 sharedUv = uv;
    Tangent out{};
    CalcTangentVector(shared.data(), shared.data(), shared.data(), sharedUv.data(), sharedUv.data(), sharedUv.data(),
                      shared.data(), out.data());
    EXPECT_EQ(shared, corner);
    EXPECT_EQ(sharedUv, uv);
}

// Fallback

// Texture edges with no usable angle between them: (1, 0, 0) stands in for
// the tangent, and the handedness follows only the normal's z.
TEST(CalcTangentVector, DegenerateTextureEdgesGiveTheFixedFrame)
{
    struct Uvs {
        const char* what;
        Vec2 t1, t2, t3;
    };
    const Uvs degenerate[] = {
        {"all three equal", {0.3f, 0.7f}, {0.3f, 0.7f}, {0.3f, 0.7f}},
        {"second equals first", {0, 0}, {0, 0}, {0, 1}},
        {"third equals first", {0, 0}, {1, 0}, {0, 0}},
        {"parallel", {0, 0}, {1, 0}, {2, 0}},
        {"antiparallel", {0, 0}, {1, 0}, {-1, 0}},
        {"parallel, diagonal, unequal lengths", {0.1f, 0.2f}, {0.4f, 0.5f}, {1.1f, 1.2f}},
        {"antiparallel along t", {0.5f, 0.5f}, {0.5f, 0.9f}, {0.5f, 0.0f}},
    };
    struct Normal {
        Vec3 n;
        float handedness;
    };
    const Normal normals[] = {
        {{0, 0, 1}, 1}, {{0, 0, -1}, -1},          {{1, 0, 0}, 1},      {{0, -1, 0}, 1},
        {{0, 0, 0}, 1}, {{0.3f, 0.2f, -0.5f}, -1}, {{-4, 4, 0.01f}, 1}, {{0, 0, -1e-20f}, -1},
    };
    // Positions that would give a tangent far from (1, 0, 0) on the general path.
    const Vec3 p1 = {0, 0, 0}, p2 = {0, 3, 1}, p3 = {0, -1, 2};
    for (const auto& uv : degenerate) {
        for (const auto& normal : normals) {
            const Triangle tri = {p1, p2, p3, uv.t1, uv.t2, uv.t3, normal.n};
            SCOPED_TRACE(std::string(uv.what) + ", " + ::testing::PrintToString(tri));
            const Tangent t = tangentOf(tri);
            EXPECT_EQ(t, (Tangent{1, 0, 0, normal.handedness}));
        }
    }
}

// With unit texture edges the determinant is the sine of the angle between
// them; the cut-off lies at 0.001 on either side of parallel.
TEST(CalcTangentVector, NearlyParallelTextureEdgesSwitchToTheFixedFrameBelowTheThreshold)
{
    struct Case {
        double sine;
        bool fallback;
    };
    const Case cases[] = {
        {0.0, true},    {0.0005, true},  {0.0009, true}, {-0.0009, true},
        {0.002, false}, {-0.002, false}, {0.01, false},  {-0.5, false},
    };
    // On the general path, with the first texture edge along s, the tangent
    // is the first position edge's direction: (0, 1, 0) here.
    const Vec3 p1 = {0, 0, 0}, p2 = {0, 5, 0}, p3 = {0, 1, 3};
    const Vec3 n = {0, 0, -1};
    for (const auto& c : cases) {
        for (const float reach : {1.0f, 40.0f}) {
            const double cosine = std::sqrt(1 - c.sine * c.sine);
            const Triangle tri = {p1,
                                  p2,
                                  p3,
                                  {0.25f, 0.25f},
                                  {0.25f + reach, 0.25f},
                                  {float(0.25 + reach * cosine), float(0.25 + reach * c.sine)},
                                  n};
            SCOPED_TRACE("sine " + std::to_string(c.sine) + ", texture edge length " + std::to_string(reach));
            const Tangent t = tangentOf(tri);
            if (c.fallback) {
                EXPECT_EQ(t, (Tangent{1, 0, 0, -1}));
            } else {
                EXPECT_NEAR(t[0], 0, 1e-5f);
                EXPECT_NEAR(t[1], 1, 1e-5f);
                EXPECT_NEAR(t[2], 0, 1e-5f);
            }
        }
    }
}

// A texture coordinate that is not a number is not rejected: it takes the
// general path and the tangent comes out as NaN with handedness +1.
TEST(CalcTangentVector, NanTextureCoordinateGivesNanTangentWithPositiveHandedness)
{
    Triangle tri = frontFace;
    tri.t2 = {nan, 0};
    const Tangent t = tangentOf(tri);
    EXPECT_TRUE(std::isnan(t[0]) || std::isnan(t[1]) || std::isnan(t[2])) << t[0] << ", " << t[1] << ", " << t[2];
    EXPECT_EQ(t[3], 1.0f);
}

}  // namespace
