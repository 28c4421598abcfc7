// The canvas on a high-density screen: it stays 400 x 400 CSS pixels, like
// the desktop window, and draws devicePixelRatio times as many pixels each
// way, so the picture is as sharp as the screen; at a ratio of 2 it is the
// desktop viewer's frame in an 800 x 800 window.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { dot, faces, pointOn, project, rotateToEye, towardsLight } from './geometry.mjs';
import { hangGuards } from './hang-guards.mjs';
import { frameAt, openPage, sharedBrowser, waitForFrames, waitForMoreFrames } from './harness.mjs';
import { expectReferenceFrame } from './reference.mjs';

const shared = sharedBrowser({ scale: 2 });

function canvasSize(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, shownWidth: c.clientWidth, shownHeight: c.clientHeight,
      ratio: devicePixelRatio };
  });
}

test('at twice the pixel density the canvas draws 800 x 800 pixels shown at 400 x 400', async () => {
  const { page } = await openPage(shared.browser, shared.server.url);
  await waitForFrames(page, 1);
  assert.deepEqual(await canvasSize(page), { width: 800, height: 800, shownWidth: 400, shownHeight: 400, ratio: 2 });
  await expectReferenceFrame(page, await frameAt(page, 0));
  await page.close();
});

// A page moved to another screen, or zoomed, sees its ratio change while it
// runs; the drawing buffer follows with the next frame. No driver of the
// three can move a page between screens, so the page's own ratio is set in
// it (devicePixelRatio is replaceable by the page's script), which is all
// the program reads.
test('the drawing buffer follows a change of density', async () => {
  const { page } = await openPage(shared.browser, shared.server.url);
  await waitForFrames(page, 1);
  for (const ratio of [1, 1.5, 2]) {
    await page.evaluate((r) => { window.devicePixelRatio = r; }, ratio);
    const side = 400 * ratio;
    await page.waitForFunction((n) => document.getElementById('canvas').width === n, side,
      { guard: hangGuards.pageReacts });
    await waitForMoreFrames(page, 2);
    assert.deepEqual(await canvasSize(page),
      { width: side, height: side, shownWidth: 400, shownHeight: 400, ratio }, `ratio ${ratio}`);
  }
  await page.close();
});

// The probe is pinned in CSS pixels, and reads the drawing-buffer pixel
// under its centre: on each face in view, n.l as the geometry gives it.
test('at twice the density the probe reads the face under the canvas pixel clicked', async () => {
  const { page } = await openPage(shared.browser, shared.server.url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
    !document.getElementById('inspector').hidden, null, { guard: hangGuards.labShown });
  await frameAt(page, 45);
  for (const face of faces.filter((f) => /^(front|left|top)/.test(f.name))) {
    const p = project(pointOn(face, 0.3, 0.6), 45);
    const nl = await page.evaluate(({ x, y }) => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + x, clientY: box.top + y }));
      const line = [...document.querySelectorAll('#probe li')].find((li) => li.textContent.startsWith('nl (emboss_mapping.frag)'));
      return { where: document.querySelector('#probe p').textContent, value: line && Number(line.textContent.split(' = ')[1]) };
    }, { x: Math.floor(p.x) + 0.5, y: Math.floor(p.y) + 0.5 });
    assert.match(nl.where, new RegExp(`on the ${face.name.replace(/[()+]/g, '\\$&')} face`));
    const expected = dot(rotateToEye(face.normal, 45), towardsLight);
    assert.ok(Math.abs(nl.value - expected) < 0.01, `${face.name}: nl ${nl.value}, the geometry's ${expected}`);
  }
  await page.close();
});
