// A lost WebGL context, as a browser takes it away on a GPU reset, a driver
// update or when it holds too many: the page keeps its state, asks for the
// context back, builds everything in it again from the files it has already
// read, and turns on from where it stopped. WEBGL_lose_context stands in
// for the browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hangGuards } from './hang-guards.mjs';
import {
  angleAfter, engineName, frameAt, glError, openPage, pageLines, sharedBrowser, spinState, waitForAnimationFrames,
  waitForFrames, waitForMoreFrames,
} from './harness.mjs';
import { expectReferenceFrame } from './reference.mjs';

const shared = sharedBrowser();

// How long the page waits for a lost context to come back before it says
// so: restoreWaitMs in web/main.cpp.
const reportWaitMs = 3000;

// Takes the context away for the page's `loss`-th time and waits until the
// program has heard of it: the browser tells it in an event, after
// loseContext() has returned, and the test's listener, added after the
// program's, hears it after the program.
async function loseContext(page, loss) {
  await page.evaluate(() => window.loseContext.loseContext());
  await page.waitForFunction((n) => window.lossesHeard >= n, loss, { guard: hangGuards.pageReacts });
}

// Starts the page, lets it turn a little and takes its context away; null
// where the engine offers no WEBGL_lose_context.
async function pageWithLostContext() {
  const opened = await openPage(shared.browser, shared.server.url);
  await waitForFrames(opened.page, 3);
  const offered = await opened.page.evaluate(() => {
    window.loseContext = Module.ctx.getExtension('WEBGL_lose_context');
    window.lossesHeard = 0;
    document.getElementById('canvas').addEventListener('webglcontextlost', () => ++window.lossesHeard);
    return window.loseContext !== null;
  });
  if (!offered) {
    await opened.page.close();
    return null;
  }
  await loseContext(opened.page, 1);
  return opened;
}

// Twice, since a rebuild that holds only once would pass a single loss.
test('a lost context comes back: the cube turns on from where it stopped and looks as before', async (t) => {
  const opened = await pageWithLostContext();
  if (!opened)
    return t.skip(`${engineName} offers no WEBGL_lose_context`);
  const { page, consoleMessages, pageErrors } = opened;
  for (const loss of [1, 2]) {
    if (loss > 1)
      await loseContext(page, loss);
    assert.equal(await page.evaluate(() => Module.ctx.isContextLost()), true);
    // While it is lost nothing is drawn and the cube stands still.
    const lost = await spinState(page);
    await waitForAnimationFrames(page, 10);
    assert.deepEqual(await spinState(page), lost, `loss ${loss}: frames drawn while the context was lost`);

    await page.evaluate(() => window.loseContext.restoreContext());
    await waitForMoreFrames(page, 10, lost.frames);
    const turning = await spinState(page);
    assert.equal(turning.angle, angleAfter(turning.frames), `loss ${loss}: after ${turning.frames} frames`);
  }
  // Everything rebuilt: the program, both textures, the buffers.
  await expectReferenceFrame(page, await frameAt(page, 0));
  assert.equal(await glError(page), 0);
  assert.deepEqual(await pageLines(page), []);
  assert.deepEqual(consoleMessages.filter((m) => m.type === 'error').map((m) => m.text), []);
  assert.deepEqual(pageErrors, []);
  await page.close();
});

// A browser that cannot give the context back says nothing to the page: after
// a few seconds without it the page says so, once.
test('a context that does not come back is reported in one line', async (t) => {
  const opened = await pageWithLostContext();
  if (!opened)
    return t.skip(`${engineName} offers no WEBGL_lose_context`);
  const { page, consoleMessages, pageErrors } = opened;
  await page.waitForFunction(() => document.getElementById('output').textContent !== '', null,
    { guard: hangGuards.lostContextReport });
  // What could print the line again is the page's timer, set once at the
  // loss for reportWaitMs, if it were set again at the report, or a report
  // made every frame. A timer of as long, set in the page now, fires after
  // every timer the page set for no longer before it (a page's timers fire
  // in the order they end), and frames pass meanwhile: then a second line
  // would be there.
  await page.waitForPromise((ms) => new Promise((resolve) => setTimeout(resolve, ms)), reportWaitMs,
    { guard: hangGuards.pageTimer });
  await waitForAnimationFrames(page, 10);
  assert.deepEqual(await pageLines(page), ['Kontekst WebGL utracony; odśwież stronę']);
  assert.deepEqual(consoleMessages.filter((m) => m.type === 'error').map((m) => m.text), []);
  assert.deepEqual(pageErrors, []);
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), undefined);
  await page.close();
});
