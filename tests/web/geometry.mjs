// Where the cube must appear and which way its faces and slopes turn to the
// light, worked out here from the viewer's camera on its own, as the
// desktop render tests work it out: the page must agree with it.
import assert from 'node:assert/strict';

const deg = Math.PI / 180;

const add = (p, q) => p.map((v, i) => v + q[i]);
const sub = (p, q) => p.map((v, i) => v - q[i]);
const scale = (p, k) => p.map((v) => v * k);
export const dot = (p, q) => p.reduce((sum, v, i) => sum + v * q[i], 0);
export const normalized = (p) => scale(p, 1 / Math.sqrt(dot(p, p)));

// Spin about y, then the 25 degree tilt about x; directions skip the
// camera's move of 10 units back.
export function rotateToEye(p, spin) {
  const s = spin * deg, t = 25 * deg;
  const x = p[0] * Math.cos(s) + p[2] * Math.sin(s), y = p[1], z = -p[0] * Math.sin(s) + p[2] * Math.cos(s);
  return [x, y * Math.cos(t) - z * Math.sin(t), y * Math.sin(t) + z * Math.cos(t)];
}

const toEye = (p, spin) => add(rotateToEye(p, spin), [0, 0, -10]);

// A 45 degree vertical field of view over a 400 x 400 canvas; y down.
export function project(p, spin, size = 400) {
  const e = toEye(p, spin);
  const f = 1 / Math.tan(22.5 * deg);
  return { x: (f * e[0] / -e[2] + 1) * size / 2, y: size - (f * e[1] / -e[2] + 1) * size / 2 };
}

export const towardsLight = normalized([1, 1, 1]);

// The cube of half-size 2, face by face: corner where s = t = 0, the edges
// along which s and t grow to 1, and the outward normal. Front, back, top
// and right show the texture mirrored (s x t points inwards there).
export const faces = [
  { name: 'front (+z)', corner: [-2, 2, 2], s: [4, 0, 0], t: [0, -4, 0], normal: [0, 0, 1], mirrored: true },
  { name: 'back (-z)', corner: [-2, 2, -2], s: [4, 0, 0], t: [0, -4, 0], normal: [0, 0, -1], mirrored: false },
  { name: 'top (+y)', corner: [-2, 2, -2], s: [4, 0, 0], t: [0, 0, 4], normal: [0, 1, 0], mirrored: true },
  { name: 'bottom (-y)', corner: [-2, -2, -2], s: [4, 0, 0], t: [0, 0, 4], normal: [0, -1, 0], mirrored: false },
  { name: 'left (-x)', corner: [-2, 2, 2], s: [0, 0, -4], t: [0, -4, 0], normal: [-1, 0, 0], mirrored: false },
  { name: 'right (+x)', corner: [2, 2, 2], s: [0, 0, -4], t: [0, -4, 0], normal: [1, 0, 0], mirrored: true },
];

export const pointOn = (face, s, t) => add(face.corner, add(scale(face.s, s), scale(face.t, t)));

// Facing the viewer at a reasonable angle rather than edge on.
export function clearlyVisible(face, spin) {
  const centre = toEye(pointOn(face, 0.5, 0.5), spin);
  return dot(rotateToEye(face.normal, spin), normalized(scale(centre, -1))) > 0.2;
}

// The convex hull of the projected corners (monotone chain), and each
// pixel centre's signed distance to its boundary, positive inside.
export function projectedHull(spin) {
  const corners = [];
  for (const face of faces)
    for (const [s, t] of [[0, 0], [1, 0], [1, 1], [0, 1]])
      corners.push(project(pointOn(face, s, t), spin));
  corners.sort((p, q) => p.x - q.x || p.y - q.y);
  const cross = (o, p, q) => (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  const chain = (points) => {
    const out = [];
    for (const p of points) {
      while (out.length >= 2 && cross(out[out.length - 2], out[out.length - 1], p) <= 0)
        out.pop();
      out.push(p);
    }
    out.pop();
    return out;
  };
  const hull = [...chain(corners), ...chain([...corners].reverse())];
  return (x, y) => Math.min(...hull.map((p, i) => {
    const q = hull[(i + 1) % hull.length];
    return ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) / Math.hypot(q.x - p.x, q.y - p.y);
  }));
}

export const isBackground = (frame, x, y) =>
  frame.at(x, y, 0) === 255 && frame.at(x, y, 1) === 255 && frame.at(x, y, 2) === 255;

export function brightness(frame, p) {
  const x = Math.round(p.x), y = Math.round(p.y);
  return frame.at(x, y, 0) + frame.at(x, y, 1) + frame.at(x, y, 2);
}

// Every pixel of `frame` (drawn at `spin`) more than 1.5 pixels inside the
// cube's outline matches `inside`, and every one more than 1.5 outside it is
// the white background.
export function expectCube(frame, spin, what, inside) {
  const depthInside = projectedHull(spin);
  let covered = 0, wrongInside = 0, wrongOutside = 0, example = null;
  for (let y = 0; y < frame.height; ++y) {
    for (let x = 0; x < frame.width; ++x) {
      const depth = depthInside(x + 0.5, y + 0.5);
      const pixel = [0, 1, 2].map((c) => frame.at(x, y, c));
      if (depth > 1.5) {
        ++covered;
        if (!inside(pixel)) {
          ++wrongInside;
          example ??= `${pixel} at ${x}, ${y}`;
        }
      } else if (depth < -1.5 && !isBackground(frame, x, y)) {
        ++wrongOutside;
      }
    }
  }
  assert.ok(covered > frame.width * frame.height * 0.25, `${what}: the cube covers only ${covered} pixels`);
  assert.equal(wrongInside, 0, `${what}: ${wrongInside} pixels of the cube are not as expected, e.g. ${example}`);
  assert.equal(wrongOutside, 0, `${what}: ${wrongOutside} pixels around the cube are not white`);
}
