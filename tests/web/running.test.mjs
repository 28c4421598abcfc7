// The page while it runs: the cube turns 0.05 degrees a frame at the
// browser's pace, Esc stops it and says so, other keys do nothing, and the
// console stays free of errors.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hangGuards } from './hang-guards.mjs';
import {
  angleAfter, glError, openPage, pageLines, sharedBrowser, spinState, waitForAnimationFrames, waitForFrames,
  waitForMoreFrames,
} from './harness.mjs';

const shared = sharedBrowser();

test('the cube turns by 0.05 degrees with every frame, frame after frame', async () => {
  const { page } = await openPage(shared.browser, shared.server.url);
  await waitForFrames(page, 1);
  const first = await spinState(page);
  // However long a busy machine takes to draw them: how many frames a
  // second the page draws is web/bench.mjs's measure, not a test's.
  await waitForMoreFrames(page, 5, first.frames);
  const second = await spinState(page);
  for (const state of [first, second])
    assert.equal(state.angle, angleAfter(state.frames), `after ${state.frames} frames`);
  await page.close();
});

// Keys by the names the browser gives them; Esc last, and only Esc stops it.
test('other keys leave the cube turning; Esc stops it and says so on the page and in the console', async () => {
  const { page, consoleMessages } = await openPage(shared.browser, shared.server.url);
  await waitForFrames(page, 1);
  for (const key of ['a', 'Shift+Q', 'Space', 'Enter', 'ArrowLeft', 'F1', 'Backspace']) {
    const before = await spinState(page);
    await page.keyboard.press(key);
    await waitForMoreFrames(page, 1, before.frames);
    assert.deepEqual(await pageLines(page), [], `after ${key}`);
  }
  await page.keyboard.press('Escape');
  // The program stops before it prints: from its line on, no frame may come.
  await page.waitForFunction(() => document.getElementById('output').textContent !== '', null,
    { guard: hangGuards.pageReacts });
  const stopped = await spinState(page);
  await waitForAnimationFrames(page, 10);
  assert.deepEqual(await spinState(page), stopped, 'frames drawn after Esc');
  assert.deepEqual(await pageLines(page), ['Esc: animacja zatrzymana']);
  assert.ok(consoleMessages.some((m) => m.type === 'log' && m.text === 'Esc: animacja zatrzymana'));
  // A second Esc changes nothing and says nothing more.
  await page.keyboard.press('Escape');
  assert.deepEqual(await pageLines(page), ['Esc: animacja zatrzymana']);
  await page.close();
});

test('no error reaches the console in normal use', async () => {
  const { page, consoleMessages, pageErrors } = await openPage(shared.browser, shared.server.url);
  await waitForFrames(page, 30);
  await page.keyboard.press('Escape');
  const errors = consoleMessages.filter((m) => m.type === 'error').map((m) => m.text);
  assert.deepEqual(errors, []);
  assert.deepEqual(pageErrors, []);
  // WebGL's own complaints reach the console only in Chromium; its error
  // flags, in every engine.
  assert.equal(await glError(page), 0, 'WebGL error flag');
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), undefined);
  await page.close();
});
