// The page's picture, read back from the canvas at chosen spin angles: the
// canvas, where the cube stands and its colour, the relief lit on the
// light's side of every face, and the desktop's reference frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  brightness, clearlyVisible, dot, faces, isBackground, normalized, pointOn, project, projectedHull,
  rotateToEye, towardsLight,
} from './geometry.mjs';
import { frameAt, glError, openPage, sharedBrowser, tgaFromRgb, waitForFrames } from './harness.mjs';
import { expectReferenceFrame } from './reference.mjs';

const shared = sharedBrowser();

async function startedPage(files) {
  const opened = await openPage(shared.browser, shared.server.url, files);
  await waitForFrames(opened.page, 1);
  return opened;
}

test('a 400 x 400 canvas on a page titled Teksturowanie', async () => {
  const { page } = await startedPage();
  assert.equal(await page.title(), 'Teksturowanie');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, shownWidth: c.clientWidth, shownHeight: c.clientHeight };
  });
  assert.deepEqual(canvas, { width: 400, height: 400, shownWidth: 400, shownHeight: 400 });
  await page.close();
});

// The silhouette tests camera, tilt, spin direction and projection at once;
// the colour inside it, that the colour texture and vertex colour are on.
test('the brick-red cube covers exactly the hull of its projected corners', async () => {
  const { page } = await startedPage();
  for (const spin of [0, 37, 90, 200]) {
    const frame = await frameAt(page, spin);
    const depthInside = projectedHull(spin);
    let inside = 0, wrong = 0;
    const mean = [0, 0, 0];
    for (let y = 0; y < 400; ++y) {
      for (let x = 0; x < 400; ++x) {
        const depth = depthInside(x + 0.5, y + 0.5);
        if (Math.abs(depth) > 1.5 && (depth > 0) === isBackground(frame, x, y))
          ++wrong;
        if (depth > 1.5) {
          ++inside;
          for (let c = 0; c < 3; ++c)
            mean[c] += frame.at(x, y, c);
        }
      }
    }
    const [r, g, b] = mean.map((sum) => sum / inside);
    assert.ok(inside > 400 * 400 * 0.25, `spin ${spin}: the cube covers only ${inside} pixels`);
    assert.equal(wrong, 0, `spin ${spin}: ${wrong} pixels on the wrong side of the cube's outline`);
    assert.ok(r > 90 && r > g + 40 && r > b + 40, `spin ${spin}: mean colour ${r}, ${g}, ${b} is not brick red`);
  }
  await page.close();
});

// One colour all over and a 32 x 32 height field that is 0 but for a square
// of 255 from texel 8 to 23, whose four edges are the slopes looked at.
const bumpSize = 32, squareLow = 8 / bumpSize, squareHigh = 24 / bumpSize;

function uniformImage(width, level, height = width, bitsPerPixel = 24) {
  return tgaFromRgb(width, height, new Uint8Array(width * height * 3).fill(level), bitsPerPixel);
}

function raisedSquare() {
  const rgb = new Uint8Array(bumpSize * bumpSize * 3);
  for (let y = 8; y < 24; ++y)
    rgb.fill(255, (y * bumpSize + 8) * 3, (y * bumpSize + 24) * 3);
  return tgaFromRgb(bumpSize, bumpSize, rgb);
}

// One colour all over and a flat bump map give the same frame whatever the
// images' sizes and depths, as on the desktop: sizes that are no power of
// two, rows whose length is no multiple of 4 bytes, 32 bits a pixel.
test('images of any size and of 24 or 32 bits draw as the desktop draws them', async () => {
  const frames = [];
  for (const [width, height, bitsPerPixel] of [[4, 4, 24], [5, 3, 24], [1, 1, 24], [7, 9, 32], [300, 2, 24]]) {
    const { page, consoleMessages } = await startedPage({
      'tex0.tga': uniformImage(width, 160, height, bitsPerPixel),
      'tex1.tga': uniformImage(height, 90, width, bitsPerPixel),
    });
    frames.push({ size: `${width} x ${height}, ${bitsPerPixel} bits`, frame: await frameAt(page, 37) });
    // WebGL reports a call it refuses as a warning where the engine lets
    // the page's console hear it (Chromium), and in every engine keeps an
    // error flag; Chromium's note that reading the frame back waits for the
    // GPU is no fault.
    const complaints = consoleMessages.filter((m) => m.type !== 'log' && !/GPU stall due to ReadPixels/.test(m.text));
    assert.deepEqual(complaints, [], `${width} x ${height}`);
    assert.equal(await glError(page), 0, `${width} x ${height}: WebGL error flag`);
    await page.close();
  }
  const [first, ...others] = frames;
  let coloured = 0;
  for (let i = 0; i < first.frame.rgb.length; i += 3)
    coloured += first.frame.rgb[i] !== first.frame.rgb[i + 1];
  assert.ok(coloured > 400 * 400 * 0.25, `only ${coloured} pixels of the ${first.size} frame are tinted`);
  for (const { size, frame } of others) {
    const worst = frame.rgb.reduce((most, v, i) => Math.max(most, Math.abs(v - first.frame.rgb[i])), 0);
    assert.ok(worst <= 1, `${size}: ${worst} levels from the ${first.size} frame`);
  }
});

// Mean brightness along one slope of the square, away from its corners.
function slopeBrightness(frame, face, spin, alongS, at) {
  let sum = 0, count = 0;
  for (let along = squareLow + 0.1; along <= squareHigh - 0.1; along += 0.02) {
    sum += brightness(frame, project(pointOn(face, alongS ? at : along, alongS ? along : at), spin));
    ++count;
  }
  return sum / count;
}

// Every face in view and lit, at angles round a whole turn, with each pair
// of slopes across which the light clearly leans: the slope facing the
// light must be the brighter one, on mirrored faces as on the others.
test('the slopes facing the light are brighter on every visible face', async () => {
  const { page } = await startedPage({ 'tex0.tga': uniformImage(4, 160), 'tex1.tga': raisedSquare() });
  let mirroredChecks = 0, plainChecks = 0;
  const topFaceLit = new Set();
  for (let spin = 0; spin < 360; spin += 30) {
    const frame = await frameAt(page, spin);
    for (const face of faces) {
      if (!clearlyVisible(face, spin) || dot(rotateToEye(face.normal, spin), towardsLight) < 0.3)
        continue;
      for (const alongS of [true, false]) {
        const lean = dot(rotateToEye(normalized(alongS ? face.s : face.t), spin), towardsLight);
        if (Math.abs(lean) < 0.2)
          continue;
        const highMinusLow = slopeBrightness(frame, face, spin, alongS, squareHigh) -
          slopeBrightness(frame, face, spin, alongS, squareLow);
        assert.ok(highMinusLow * Math.sign(lean) > 15,
          `${face.name}, spin ${spin}, ${alongS ? 's' : 't'} slopes: the +${alongS ? 's' : 't'} slope is ` +
          `${highMinusLow.toFixed(1)} brighter while the light leans ${lean.toFixed(2)} that way`);
        face.mirrored ? ++mirroredChecks : ++plainChecks;
        if (face.name.startsWith('top'))
          topFaceLit.add(`${alongS ? 's' : 't'}${highMinusLow > 0 ? '+' : '-'}`);
      }
    }
  }
  // The angles reach both kinds of face, and as the top face turns under
  // the light each of its four slopes is the lit one at some angle.
  assert.ok(mirroredChecks >= 6 && plainChecks >= 6, `${mirroredChecks} mirrored, ${plainChecks} plain checks`);
  assert.deepEqual([...topFaceLit].sort(), ['s+', 's-', 't+', 't-']);
  await page.close();
});

test('the first frame matches the desktop reference frame', async () => {
  const { page } = await startedPage();
  await expectReferenceFrame(page, await frameAt(page, 0));
  await page.close();
});
