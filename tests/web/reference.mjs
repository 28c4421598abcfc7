// The desktop viewer's frame at angle 0 with the shipped files, drawn by
// llvmpipe, against the page's: the same maths on each engine's rasteriser.
// The page's drawing buffer is 400 x 400 at a pixel ratio of 1 and
// 800 x 800 at 2; the desktop's frame of the same size is the reference
// (tests/render/frame-angle0.png, frame-angle0-800.png).
import assert from 'node:assert/strict';
import path from 'node:path';

import { projectedHull } from './geometry.mjs';
import { engineName, loadPng, root } from './harness.mjs';

const referenceFiles = {
  400: 'tests/render/frame-angle0.png',
  800: 'tests/render/frame-angle0-800.png',
};

// As the desktop tests allow between drivers, at most 0.1 % of the pixels
// may be more than 3 levels off, and no channel more than `largest`.
// Chromium draws on SwiftShader behind ANGLE: where a pixel's centre lies on
// the cube's outline itself (within 0.1 pixel), each rasteriser's rule for
// such ties decides whether it is cube or background, so there the outline
// is exempt from `largest`; at 800 x 800 its sampling of the top face, seen
// steeply, also differs by a few levels over a band of rows, so that size
// allows 0.2 %. Firefox and WebKit draw on llvmpipe, as the desktop does,
// and no pixel is exempt. Measured (largest difference anywhere, off the
// outline; pixels beyond 3 levels of 160 000 or 640 000):
//   chromium  400: 239, 10; 103 (0.064 %)   800: 207, 8; 706 (0.110 %)
//   firefox   400: 2, 2; 0                  800: 2, 2; 0
//   webkit    400: 2, 2; 0                  800: 2, 2; 0
const tolerances = {
  chromium: { 400: { beyondSmall: 0.001, largest: 12 }, 800: { beyondSmall: 0.002, largest: 12 }, outlineExempt: true },
  firefox: { 400: { beyondSmall: 0.001, largest: 4 }, 800: { beyondSmall: 0.001, largest: 4 }, outlineExempt: false },
  webkit: { 400: { beyondSmall: 0.001, largest: 4 }, 800: { beyondSmall: 0.001, largest: 4 }, outlineExempt: false },
};

// How far `frame` is from the reference of its size: the pixels beyond 3
// levels in any channel, the largest difference, and the largest off the
// cube's outline.
function differences(frame, reference) {
  const perPixel = frame.width / 400;
  const hull = projectedHull(0);
  const distanceToOutline = (x, y) => perPixel * hull((x + 0.5) / perPixel, (y + 0.5) / perPixel);
  let beyondSmall = 0, largest = 0, largestOffOutline = 0;
  for (let y = 0; y < frame.height; ++y) {
    for (let x = 0; x < frame.width; ++x) {
      let worst = 0;
      for (let c = 0; c < 3; ++c)
        worst = Math.max(worst, Math.abs(frame.at(x, y, c) - reference.at(x, y, c)));
      beyondSmall += worst > 3;
      largest = Math.max(largest, worst);
      if (Math.abs(distanceToOutline(x, y)) > 0.1)
        largestOffOutline = Math.max(largestOffOutline, worst);
    }
  }
  return { beyondSmall, largest, largestOffOutline };
}

// Asserts that the page's frame at angle 0 matches the desktop's frame of
// its size within this engine's tolerance, and logs the figures.
export async function expectReferenceFrame(page, frame) {
  const file = referenceFiles[frame.width];
  assert.ok(file, `no reference frame ${frame.width} pixels wide`);
  const reference = await loadPng(page, path.join(root, file));
  assert.equal(reference.width, frame.width);
  assert.equal(reference.height, frame.height);
  const { beyondSmall, largest, largestOffOutline } = differences(frame, reference);
  const pixels = frame.width * frame.height;
  console.log(`reference frame ${frame.width} x ${frame.height} in ${engineName}: largest difference ${largest} ` +
    `levels, ${largestOffOutline} off the outline; ${beyondSmall} of ${pixels} pixels beyond 3 levels`);
  const tolerance = tolerances[engineName];
  const bound = tolerance[frame.width];
  assert.ok(beyondSmall <= pixels * bound.beyondSmall, `${beyondSmall} pixels differ by more than 3 levels`);
  if (tolerance.outlineExempt)
    assert.ok(largestOffOutline <= bound.largest, `largest difference off the outline ${largestOffOutline} levels`);
  else
    assert.ok(largest <= bound.largest, `largest difference ${largest} levels`);
}
