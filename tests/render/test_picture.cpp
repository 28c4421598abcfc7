// The picture, checked by rendering: frames drawn by the viewer's own code at
// chosen spin angles and window sizes, with synthetic images, read back and
// compared with what the camera, the light and a raised height field must
// produce. The expected values come from geometry computed here on its own,
// never from the program's tangents: a shader that ignored the handedness or
// shifted away from the light would disagree with it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cube.h"
#include "expected_renderer.h"
#include "fixtures.h"
#include "frame_renderer.h"
#include "viewer.h"
#include "virtual_display.h"

namespace {

using Vec3 = std::array<double, 3>;

const double pi = 3.14159265358979323846;
const int size = 400;

Vec3 add(Vec3 p, Vec3 q)
{
    return {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
}
Vec3 sub(Vec3 p, Vec3 q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}
Vec3 scale(Vec3 p, double k)
{
    return {p[0] * k, p[1] * k, p[2] * k};
}
double dot(Vec3 p, Vec3 q)
{
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}
Vec3 normalized(Vec3 p)
{
    return scale(p, 1 / std::sqrt(dot(p, p)));
}
Vec3 row(const float* v)
{
    return {v[0], v[1], v[2]};
}

// The viewer's camera: spin about y, then the 25 degree tilt about x, then
// the eye 10 units back on the z axis. Directions skip the translation.
Vec3 rotateToEye(Vec3 p, double spinDegrees)
{
    const double spin = spinDegrees * pi / 180, tilt = 25 * pi / 180;
    const Vec3 spun = {p[0] * std::cos(spin) + p[2] * std::sin(spin), p[1],
                       -p[0] * std::sin(spin) + p[2] * std::cos(spin)};
    return {spun[0], spun[1] * std::cos(tilt) - spun[2] * std::sin(tilt),
            spun[1] * std::sin(tilt) + spun[2] * std::cos(tilt)};
}

Vec3 toEye(Vec3 p, double spinDegrees)
{
    return add(rotateToEye(p, spinDegrees), {0, 0, -10});
}

struct Pixel {
    double x, y;  // image coordinates, y down
};

// 45 degree vertical field of view over the window's height; across, the
// same scale per pixel, so the width only decides how much is seen.
Pixel project(Vec3 objectPoint, double spinDegrees, int width = size, int height = size)
{
    const Vec3 e = toEye(objectPoint, spinDegrees);
    const double f = 1 / std::tan(22.5 * pi / 180);
    const double aspect = double(width) / height;
    const double ndcX = f / aspect * e[0] / -e[2], ndcY = f * e[1] / -e[2];
    return {(ndcX + 1) * width / 2, height - (ndcY + 1) * height / 2};
}

const Vec3 towardsLight = normalized({1, 1, 1});  // light 0, eye space

// A face as the tables lay it out: corner 0 plus s along one edge, t along
// the other.
struct Face {
    Vec3 corner0, sEdge, tEdge, normal;
};

Face face(int f)
{
    const Vec3 c0 = row(box_vertex[4 * f]);
    return {c0, sub(row(box_vertex[4 * f + 1]), c0), sub(row(box_vertex[4 * f + 3]), c0), row(box_normal[f])};
}

Vec3 pointOn(const Face& f, double s, double t)
{
    return add(f.corner0, add(scale(f.sEdge, s), scale(f.tEdge, t)));
}

// Facing the viewer, seen at a reasonable angle rather than edge on.
bool clearlyVisible(const Face& f, double spin)
{
    const Vec3 centre = toEye(pointOn(f, 0.5, 0.5), spin);
    return dot(rotateToEye(f.normal, spin), normalized(scale(centre, -1))) > 0.2;
}

double brightness(const Frame& frame, Pixel p)
{
    const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
    return frame.at(x, y, 0) + frame.at(x, y, 1) + frame.at(x, y, 2);
}

bool isBackground(const Frame& frame, int x, int y)
{
    return frame.at(x, y, 0) == 255 && frame.at(x, y, 1) == 255 && frame.at(x, y, 2) == 255;
}

std::string uniformRgb(unsigned width, unsigned height, unsigned char value)
{
    return std::string(size_t(width) * height * 3, char(value));
}

// A 32 x 32 height field: 0 everywhere but a square of 255 from texel 8 to
// texel 23, whose four edges are the slopes the tests look at.
const unsigned bumpSize = 32;
const double squareLow = 8.0 / bumpSize, squareHigh = 24.0 / bumpSize;

std::string raisedSquare()
{
    std::string rgb = uniformRgb(bumpSize, bumpSize, 0);
    for (unsigned y = 8; y < 24; ++y)
        for (unsigned x = 8; x < 24; ++x)
            rgb.replace(size_t(y * bumpSize + x) * 3, 3, 3, char(255));
    return rgb;
}

// Every test draws through one window; each picks its images.
class Picture : public ::testing::Test {
protected:
    // The display outlives the tests on purpose: the toolkit still talks to
    // it while the process exits, and the server ends with the process.
    static void SetUpTestSuite()
    {
        if (display)
            return;
        display = new VirtualDisplay;
        startViewer(EMBOSS_DATA_DIR);
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    }

    // Every picture is checked on the driver the run asked for, or not at
    // all.
    void SetUp() override
    {
        RecordProperty("renderer", renderer);
        const std::string wrong = rendererMismatch(renderer);
        ASSERT_TRUE(wrong.empty()) << wrong;
    }

    static void useImages(const std::string& colourRgb, unsigned colourSize, const std::string& bumpRgb,
                          unsigned bumpMapSize)
    {
        TempDir folder;
        writeFile(folder.file("tex0.tga"), tgaFromRgb(colourSize, colourSize, colourRgb));
        writeFile(folder.file("tex1.tga"), tgaFromRgb(bumpMapSize, bumpMapSize, bumpRgb));
        reloadTextures(folder.path());
    }

    static void useShippedImages() { reloadTextures(EMBOSS_DATA_DIR); }

    // One colour all over and a flat height field: a cube without relief,
    // for the tests that look only at where it is.
    static void usePlainImages() { useImages(uniformRgb(4, 4, 160), 4, uniformRgb(4, 4, 0), 4); }

    static VirtualDisplay* display;
    static std::string renderer;
};

VirtualDisplay* Picture::display = nullptr;
std::string Picture::renderer;

// Silhouette: the cube covers exactly the convex hull of its projected
// corners, which tests camera, tilt, spin direction and projection at once.

struct Hull {
    std::vector<Pixel> points;  // in the order of a monotone chain

    // Signed distance to the boundary, positive inside.
    double depthInside(double x, double y) const
    {
        double depth = 1e9;
        for (size_t i = 0; i < points.size(); ++i) {
            const Pixel p = points[i], q = points[(i + 1) % points.size()];
            const double ex = q.x - p.x, ey = q.y - p.y;
            depth = std::min(depth, (ex * (y - p.y) - ey * (x - p.x)) / std::hypot(ex, ey));
        }
        return depth;
    }
};

Hull projectedHull(double spin, int width, int height)
{
    std::vector<Pixel> corners;
    for (const auto& corner : box_vertex)
        corners.push_back(project(row(corner), spin, width, height));
    std::sort(corners.begin(), corners.end(), [](Pixel p, Pixel q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto cross = [](Pixel o, Pixel p, Pixel q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    std::vector<Pixel> hull(2 * corners.size());
    size_t k = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    for (size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    hull.resize(k - 1);
    return {hull};
}

struct HullMatch {
    int inside = 0;  // pixels whose centre lies inside the hull
    int wrong = 0;   // pixels further than `margin` from its boundary on the wrong side of it
};

HullMatch matchHull(const Frame& frame, double spin, double margin)
{
    const Hull hull = projectedHull(spin, frame.width, frame.height);
    HullMatch match;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double depth = hull.depthInside(x + 0.5, y + 0.5);
            match.inside += depth > 0;
            if (std::abs(depth) > margin && (depth > 0) == isBackground(frame, x, y))
                ++match.wrong;
        }
    }
    return match;
}

TEST_F(Picture, CubeCoversTheHullOfItsProjectedCorners)
{
    usePlainImages();
    for (const float spin : {0.0f, 20.0f, 45.0f, 70.0f, 135.0f, 250.0f}) {
        SCOPED_TRACE("spin " + std::to_string(spin));
        const HullMatch match = matchHull(renderFrame(spin), spin, 1.0);
        EXPECT_GT(match.inside, 20000);
        EXPECT_EQ(match.wrong, 0);
    }
}

// The frame's order: drawn at the angle `a` holds, and only then is the
// angle advanced. One step turns the cube's corners by about a tenth of a
// pixel, so the test compares the drawn silhouette with the hull right up to
// its edges, where the frame at the next angle differs in dozens of pixels.

// Pixels on the wrong side of the hull's boundary, however close to it.
int strayPixels(const Frame& frame, double spin)
{
    return matchHull(frame, spin, 0.0).wrong;
}

TEST_F(Picture, FrameIsDrawnAtTheAngleBeforeItsStep)
{
    usePlainImages();
    struct Case {
        const char* what;
        void (*draw)();
    };
    const Case cases[] = {{"display", ::display}, {"reshape", [] { reshape(size, size); }}};
    for (const Case& c : cases) {
        for (const float spin : {10.0f, 80.0f, 160.0f}) {
            SCOPED_TRACE(std::string(c.what) + " at spin " + std::to_string(spin));
            a = spin;
            c.draw();
            const float next = a;
            EXPECT_EQ(next, float(double(spin) + 0.05));
            EXPECT_LE(strayPixels(lastShownFrame(), spin), 3);
            EXPECT_GE(strayPixels(lastShownFrame(), next), 15);
        }
    }
}

// The window's shape: reshape is called as GLUT calls it once the window
// has its new size. Each test gives the window back its first size.
class Reshape : public Picture {
protected:
    void SetUp() override
    {
        Picture::SetUp();
        if (!HasFatalFailure())
            usePlainImages();
    }
    void TearDown() override
    {
        resizeWindow(size, size);
        reshape(size, size);
    }
};

// Rows and columns that hold any of the cube, inclusive.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box drawnBox(const Frame& frame)
{
    Box box;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (!isBackground(frame, x, y)) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
    return box;
}

// The vertical field of view is fixed: a wider window shows more at the
// sides and leaves the cube as high as it was; a taller one spreads the same
// view over more rows, cube and all. Either way the cube keeps its
// proportions and its place relative to the window's centre.
TEST_F(Reshape, NonSquareWindowKeepsTheViewsHeightAndTheCubesProportions)
{
    const float spin = 30;
    a = spin;
    reshape(size, size);
    const Box square = drawnBox(lastShownFrame());
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{800, 400}, Case{400, 800}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        resizeWindow(c.width, c.height);
        a = spin;
        reshape(c.width, c.height);
        const Frame& frame = lastShownFrame();
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        EXPECT_EQ(matchHull(frame, spin, 1.0).wrong, 0);
        // Where an edge of the square window's cube lands when the view
        // scales with the window's height about the window's centre, cut off
        // at the window's edges.
        const double scale = double(c.height) / size;
        const auto across = [&](int x) {
            return std::clamp(c.width / 2.0 + (x + 0.5 - size / 2.0) * scale - 0.5, 0.0, c.width - 1.0);
        };
        const auto down = [&](int y) {
            return std::clamp(c.height / 2.0 + (y + 0.5 - size / 2.0) * scale - 0.5, 0.0, c.height - 1.0);
        };
        const Box box = drawnBox(frame);
        EXPECT_NEAR(box.left, across(square.left), 2.0);
        EXPECT_NEAR(box.right, across(square.right), 2.0);
        EXPECT_NEAR(box.top, down(square.top), 2.0);
        EXPECT_NEAR(box.bottom, down(square.bottom), 2.0);
    }
}

// A window of no height: no crash, a projection without infinities or NaNs,
// and the next real size draws the cube where it belongs.
TEST_F(Reshape, NoHeightLeavesAFiniteProjectionAndTheNextSizeDrawsRight)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{400, 0}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        reshape(c.width, c.height);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (const double element : projection)
            EXPECT_TRUE(std::isfinite(element)) << element;
        // Taken as one pixel high: the aspect ratio is the width itself.
        if (c.width > 0) {
            EXPECT_NEAR(projection[5] / projection[0], c.width, c.width * 1e-5);
        }
        a = 30;
        reshape(size, size);
        EXPECT_EQ(matchHull(lastShownFrame(), 30, 1.0).wrong, 0);
    }
}

// Every reshape draws and shows one frame of its own, which turns the cube
// by one more step, whatever the new size.
TEST_F(Reshape, EveryReshapeShowsOneFrameAndAddsOneStep)
{
    struct Case {
        int width, height;
    };
    a = 30;
    for (const Case c : {Case{400, 400}, Case{800, 400}, Case{400, 800}, Case{400, 0}, Case{400, 400}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        if (c.height > 0)
            resizeWindow(c.width, c.height);
        const float before = a;
        const int shown = framesShown();
        reshape(c.width, c.height);
        EXPECT_EQ(framesShown(), shown + 1);
        EXPECT_EQ(a, float(double(before) + 0.05));
        EXPECT_EQ(lastShownFrame().width, c.width);
        EXPECT_EQ(lastShownFrame().height, c.height);
    }
}

// Relief: on a raised square the slope that faces the light is brighter
// than the opposite one. Which slope faces the light follows from the face's
// own s and t directions turned into eye space, so mirrored faces and the
// turning of the cube are both covered.

struct SlopePair {
    const char* name;
    double low;   // texture coordinate of the slope facing -axis
    double high;  // ... and of the slope facing +axis
    bool alongS;  // the pair crosses s (left/right) or t (top/bottom)
};

const SlopePair slopePairs[] = {
    {"s slopes", squareLow, squareHigh, true},
    {"t slopes", squareLow, squareHigh, false},
};

// Mean brightness along one slope of the square, away from its corners.
double slopeBrightness(const Frame& frame, const Face& f, double spin, const SlopePair& pair, double at)
{
    double sum = 0;
    int count = 0;
    for (double along = squareLow + 0.1; along <= squareHigh - 0.1; along += 0.02) {
        const double s = pair.alongS ? at : along, t = pair.alongS ? along : at;
        sum += brightness(frame, project(pointOn(f, s, t), spin));
        ++count;
    }
    return sum / count;
}

struct SlopeCheck {
    int face;
    float spin;
    const char* pair;
    double lightAlongAxis;  // how much the light leans towards +axis
    double highMinusLow;    // brightness of the +axis slope minus the -axis one
};

// All checks at the given angles where a face is in view and lit, and the
// light leans clearly one way along the pair's axis.
std::vector<SlopeCheck> slopeChecks(const std::vector<float>& spins)
{
    std::vector<SlopeCheck> checks;
    for (const float spin : spins) {
        const Frame frame = renderFrame(spin);
        for (int fi = 0; fi < 6; ++fi) {
            const Face f = face(fi);
            if (!clearlyVisible(f, spin) || dot(rotateToEye(f.normal, spin), towardsLight) < 0.3)
                continue;
            for (const SlopePair& pair : slopePairs) {
                const Vec3 axis = rotateToEye(normalized(pair.alongS ? f.sEdge : f.tEdge), spin);
                const double lean = dot(axis, towardsLight);
                if (std::abs(lean) < 0.2)
                    continue;
                checks.push_back({fi, spin, pair.name, lean,
                                  slopeBrightness(frame, f, spin, pair, pair.high) -
                                      slopeBrightness(frame, f, spin, pair, pair.low)});
            }
        }
    }
    return checks;
}

const std::vector<float> reliefSpins = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};

// Faces 0, 2 and 5 are mirror images of 1, 3 and 4 (handedness -1).
bool mirrored(int faceIndex)
{
    return faceIndex == 0 || faceIndex == 2 || faceIndex == 5;
}

TEST_F(Picture, SlopesFacingTheLightAreBrighterOnEveryVisibleFace)
{
    useImages(uniformRgb(4, 4, 160), 4, raisedSquare(), bumpSize);
    const std::vector<SlopeCheck> checks = slopeChecks(reliefSpins);
    int mirroredChecks = 0, plainChecks = 0;
    for (const SlopeCheck& c : checks) {
        SCOPED_TRACE("face " + std::to_string(c.face) + ", spin " + std::to_string(c.spin) + ", " + c.pair);
        const double expectedSign = c.lightAlongAxis > 0 ? 1 : -1;
        EXPECT_GT(c.highMinusLow * expectedSign, 15.0) << "light leans " << c.lightAlongAxis;
        (mirrored(c.face) ? mirroredChecks : plainChecks)++;
    }
    // The angles must reach both kinds of face and both slope directions.
    EXPECT_GE(mirroredChecks, 6);
    EXPECT_GE(plainChecks, 6);
}

TEST_F(Picture, LitSlopeMovesWithTheLightAsTheCubeTurns)
{
    // The top face stays in view all the way round; as it turns under the
    // fixed light each of its four slopes must be lit at some angle and in
    // shadow at another.
    useImages(uniformRgb(4, 4, 160), 4, raisedSquare(), bumpSize);
    const int top = 2;
    bool lit[2][2] = {}, shadowed[2][2] = {};
    for (const SlopeCheck& c : slopeChecks(reliefSpins)) {
        if (c.face != top)
            continue;
        const int pair = std::string(c.pair) == "s slopes" ? 0 : 1;
        const bool highSlopeLit = c.highMinusLow > 0;
        ASSERT_EQ(highSlopeLit, c.lightAlongAxis > 0) << "spin " << c.spin << ", " << c.pair;
        lit[pair][highSlopeLit] = true;
        shadowed[pair][!highSlopeLit] = true;
    }
    for (int pair = 0; pair < 2; ++pair)
        for (int side = 0; side < 2; ++side)
            EXPECT_TRUE(lit[pair][side] && shadowed[pair][side]) << "pair " << pair << " side " << side;
}

// Flat height fields: no relief at all, whatever their level.

TEST_F(Picture, FlatBumpMapsOfAnyLevelGiveTheSameFrame)
{
    const std::string colour = uniformRgb(4, 4, 160);
    std::vector<Frame> frames;
    for (const int level : {0, 128, 255}) {
        useImages(colour, 4, uniformRgb(4, 4, static_cast<unsigned char>(level)), 4);
        frames.push_back(renderFrame(37));
    }
    EXPECT_EQ(frames[0].rgb, frames[1].rgb);
    EXPECT_EQ(frames[0].rgb, frames[2].rgb);
}

// Steps between neighbouring pixels strictly inside the cube's visible faces;
// edges between faces are left out by skipping pixels whose neighbour lies
// on another face's shade.
int largestStepInsideFaces(const Frame& frame, double spin)
{
    int largest = 0;
    for (int fi = 0; fi < 6; ++fi) {
        const Face f = face(fi);
        if (!clearlyVisible(f, spin))
            continue;
        for (double t = 0.1; t < 0.9; t += 0.01) {
            for (double s = 0.1; s < 0.9; s += 0.01) {
                const Pixel p = project(pointOn(f, s, t), spin), q = project(pointOn(f, s + 0.01, t), spin);
                largest = std::max(largest, int(std::abs(brightness(frame, p) - brightness(frame, q))));
            }
        }
    }
    return largest;
}

TEST_F(Picture, FlatBumpMapShowsNoReliefWhereARaisedOneDoes)
{
    const std::string colour = uniformRgb(4, 4, 160);
    useImages(colour, 4, uniformRgb(bumpSize, bumpSize, 90), bumpSize);
    const int flatStep = largestStepInsideFaces(renderFrame(37), 37);
    useImages(colour, 4, raisedSquare(), bumpSize);
    const int raisedStep = largestStepInsideFaces(renderFrame(37), 37);
    EXPECT_LE(flatStep, 6);
    EXPECT_GT(raisedStep, 30);
}

// Light 0 for the length of a test, given in eye space as the viewer gives
// its own; the viewer's light comes back afterwards.
class MovedLight {
public:
    explicit MovedLight(Vec3 towards) { place({GLfloat(towards[0]), GLfloat(towards[1]), GLfloat(towards[2]), 0}); }
    ~MovedLight() { place({1, 1, 1, 0}); }

private:
    static void place(std::array<GLfloat, 4> position)
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, position.data());
        glPopMatrix();
    }
};

// The front material's white specular colour makes a white highlight where
// the light mirrors the eye in a face. The viewer's own light never lines up
// with a face that way, so the light is moved for this test only.
TEST_F(Picture, WhiteHighlightWhereTheLightMirrorsTheEye)
{
    usePlainImages();
    const Face front = face(0);
    const Vec3 centre = pointOn(front, 0.5, 0.5);
    const Vec3 n = rotateToEye(front.normal, 0);
    const Vec3 eye = normalized(scale(toEye(centre, 0), -1));
    const Pixel p = project(centre, 0);

    const Frame unlit = renderFrame(0);
    Frame highlighted;
    {
        MovedLight light(sub(scale(n, 2 * dot(n, eye)), eye));
        highlighted = renderFrame(0);
    }
    // Green and blue are halved by the vertex colour; only the highlight
    // can take them to white.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(int(highlighted.at(int(p.x), int(p.y), c)), 235) << "channel " << c;
    EXPECT_LT(int(unlit.at(int(p.x), int(p.y), 1)), 150);
}

// Every face in view keeps its colour at every angle: lit faces are not
// washed out to white, faces turned from the light keep their ambient share.
TEST_F(Picture, NoFaceInViewIsBlackOrBlownOut)
{
    useShippedImages();
    for (float spin = 0; spin < 360; spin += 15) {
        const Frame frame = renderFrame(spin);
        for (int fi = 0; fi < 6; ++fi) {
            const Face f = face(fi);
            if (!clearlyVisible(f, spin))
                continue;
            double mean[3] = {};
            int count = 0;
            for (double t = 0.1; t < 0.9; t += 0.05) {
                for (double s = 0.1; s < 0.9; s += 0.05) {
                    const Pixel p = project(pointOn(f, s, t), spin);
                    for (int c = 0; c < 3; ++c)
                        mean[c] += frame.at(int(p.x), int(p.y), c);
                    ++count;
                }
            }
            SCOPED_TRACE("face " + std::to_string(fi) + ", spin " + std::to_string(spin));
            EXPECT_GT(mean[0] / count, 30.0);
            for (const double channel : mean)
                EXPECT_LT(channel / count, 240.0);
        }
    }
}

// The largest difference in any channel between two pixels.
int channelDifference(const Frame& a, const Frame& b, int x, int y)
{
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(int(a.at(x, y, c)) - int(b.at(x, y, c))));
    return worst;
}

// The shipped images at angle 0, against the stored reference frame. Within
// 3 levels per channel on 99.9 % of the pixels, and never more than 48 off
// but on the outline itself: room for another rasteriser's rounding, none
// for a changed picture. Where a pixel's centre lies on the cube's outline
// (within 0.1 pixel), each rasteriser's rule for such ties decides whether
// it is cube or background, so it may differ by anything (softpipe at
// 800 x 800: 16 such pixels, up to 203 levels); such pixels still count
// towards the 0.1 %.
void expectMatchesReferenceFrame(const Frame& frame, const char* referenceFile, const std::string& renderer)
{
    Frame reference;
    ASSERT_TRUE(loadPng(referenceFile, &reference)) << referenceFile;
    ASSERT_EQ(reference.width, frame.width);
    ASSERT_EQ(reference.height, frame.height);
    const Hull hull = projectedHull(0, frame.width, frame.height);
    int beyondSmall = 0, largest = 0, largestOffOutline = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const int worst = channelDifference(frame, reference, x, y);
            beyondSmall += worst > 3;
            largest = std::max(largest, worst);
            if (std::abs(hull.depthInside(x + 0.5, y + 0.5)) > 0.1)
                largestOffOutline = std::max(largestOffOutline, worst);
        }
    }
    const int pixels = frame.width * frame.height;
    // The margins each driver leaves, to be quoted beside its name.
    ::testing::Test::RecordProperty("largest_difference", largest);
    ::testing::Test::RecordProperty("largest_difference_off_the_outline", largestOffOutline);
    ::testing::Test::RecordProperty("pixels_beyond_3_levels", beyondSmall);
    std::printf("reference frame %d x %d on %s: largest difference %d levels, %d off the outline; "
                "%d of %d pixels beyond 3 levels\n",
                frame.width, frame.height, renderer.c_str(), largest, largestOffOutline, beyondSmall, pixels);
    EXPECT_LE(beyondSmall, pixels / 1000);
    EXPECT_LE(largestOffOutline, 48);
}

TEST_F(Picture, ShippedDataAtAngleZeroMatchesTheReferenceFrame)
{
    useShippedImages();
    expectMatchesReferenceFrame(renderFrame(0), EMBOSS_REFERENCE_FRAME, renderer);
}

// The same frame in a window twice as wide and high, as a screen of twice
// the pixel density shows the web page: the reference the page is held to
// there.
TEST_F(Reshape, ShippedDataAtAngleZeroMatchesTheDoubleSizeReferenceFrame)
{
    useShippedImages();
    resizeWindow(2 * size, 2 * size);
    reshape(2 * size, 2 * size);
    expectMatchesReferenceFrame(renderFrame(0), EMBOSS_REFERENCE_FRAME_800, renderer);
}

}  // namespace
