// The lab's guided experiments as a teacher hands them out and a student
// makes them: one click changes the pair in the editors, applies it and
// shows what to look for; Ctrl+Z in the editor takes the change back; a
// link opens the page with the experiment made; and an experiment that no
// longer fits the student's pair changes nothing. experiment-edits.test.mjs
// checks the changes themselves, without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { applyExperiment, experiments } from '../../web/experiments.js';
import { clearlyVisible, faces, pointOn, project } from './geometry.mjs';
import { hangGuards } from './hang-guards.mjs';
import { frameAt, frameDrawnBy, sharedBrowser } from './harness.mjs';
import { applied, labShown, labState, openLabPage, sameFrame, statusReads } from './lab-page.mjs';
import { shipped } from './shipped.mjs';

const shared = sharedBrowser();

const made = (number, pair = shipped) => applyExperiment(number, pair, shipped).pair;
const numberOf = (key) => experiments.findIndex((e) => e.key === key) + 1;

// Front, top and left in view: two mirrored faces and one that is not.
const spin = 45;

// A page of the test's own, closed when the test ends.
async function openLab(t, options = {}) {
  const opened = await openLabPage(shared.browser, {}, options);
  t.after(opened.close);
  return opened;
}

// Experiment `number`'s button clicked, and the frame that the click draws
// on the paused cube.
function clickExperiment(page, number) {
  return frameDrawnBy(page, (n) => document.getElementById(`experiment-${n}`).click(), number);
}

// What the lab shows of the experiment made last: its heading, its text
// and its link; nulls where it shows none.
function experimentShown(page) {
  return page.evaluate(() => {
    const shown = document.getElementById('experiment-shown');
    const read = (selector, what) => (shown.hidden ? null : what(shown.querySelector(selector)));
    return {
      heading: read('h3', (e) => e.textContent),
      text: read('p', (e) => e.textContent),
      link: read('a', (e) => e.href),
    };
  });
}

// Ctrl+Z typed in the editor of `stage`, as the student types it.
async function undoIn(page, stage) {
  await page.evaluate((name) => window.emboss.editors[name].view.focus(), stage);
  await page.keyboard.press('Control+z');
}

const pixelsDiffering = (frame, other) => frame.rgb.reduce((count, level, i) =>
  count + (i % 3 === 0 && [0, 1, 2].some((c) => Math.abs(frame.rgb[i + c] - other.rgb[i + c]) > 2) ? 1 : 0), 0);

test('each experiment builds, changes the picture and says what to look for; Ctrl+Z in the editor takes it back', async (t) => {
  const { page, pageErrors } = await openLab(t);
  const reference = await frameAt(page, spin);
  for (const [i, { key, edits }] of experiments.entries()) {
    if (!edits)
      continue;
    const number = i + 1;
    const frame = await clickExperiment(page, number);
    const state = await labState(page);
    assert.equal(state.status, applied, key);
    assert.deepEqual(state.editors, made(number), `${key}: the editors`);
    assert.deepEqual(state.inUse, made(number), `${key}: the pair in use`);
    assert.ok(pixelsDiffering(frame, reference) > 2000, `${key}: the picture hardly changed (${pixelsDiffering(frame, reference)} pixels)`);
    const shown = await experimentShown(page);
    assert.match(shown.heading, new RegExp(`^Experiment ${number}: `), key);
    assert.ok(shown.text.length > 100, `${key}: what to look for`);
    assert.equal(new URL(shown.link).hash, `#experiment=${number}`, key);

    for (const stage of new Set(edits.map((edit) => edit.stage)))
      await undoIn(page, stage);
    assert.deepEqual((await labState(page)).editors, shipped, `${key}: undone`);
    const undone = await frameDrawnBy(page, () => document.getElementById('apply').click());
    assert.ok(sameFrame(undone, reference), `${key}: undone and applied, the picture is not the shipped one`);
  }

  // The last goes back to the shipped pair, as one more edit in each
  // editor that Ctrl+Z takes back.
  await clickExperiment(page, numberOf('reliefOff'));
  await clickExperiment(page, numberOf('handedness'));
  const back = await clickExperiment(page, numberOf('shipped'));
  assert.ok(sameFrame(back, reference), 'the shipped pair, back');
  assert.deepEqual((await labState(page)).inUse, shipped);
  await undoIn(page, 'frag');
  await undoIn(page, 'vert');
  assert.deepEqual((await labState(page)).editors, made(numberOf('reliefOff'), made(numberOf('handedness'))),
    'each editor back to the two experiments before');
  assert.deepEqual(pageErrors, []);
});

// Pixels well inside each face in view, by face: a grid over the face
// short of its edges.
function insideFaces(at) {
  return faces.filter((face) => clearlyVisible(face, at)).map((face) => {
    const pixels = [];
    for (let s = 0.12; s < 0.9; s += 0.04) {
      for (let u = 0.12; u < 0.9; u += 0.04) {
        const p = project(pointOn(face, s, u), at);
        pixels.push([Math.round(p.x), Math.round(p.y)]);
      }
    }
    return { face, pixels };
  });
}

test('dropping the handedness changes the relief on the mirrored faces only', async (t) => {
  const { page } = await openLab(t);
  for (const at of [spin, 135]) {
    const before = await frameAt(page, at);
    const after = await clickExperiment(page, numberOf('handedness'));
    const seen = insideFaces(at).map(({ face, pixels }) => {
      const differ = pixels.filter(([x, y]) => [0, 1, 2].some((c) => Math.abs(after.at(x, y, c) - before.at(x, y, c)) > 2));
      return { face: face.name, mirrored: face.mirrored, share: differ.length / pixels.length };
    });
    assert.ok(seen.some((f) => f.mirrored) && seen.some((f) => !f.mirrored), `${at}°: faces of both kinds in view`);
    for (const { face, mirrored, share } of seen) {
      if (mirrored)
        assert.ok(share > 0.1, `${at}°, ${face}: only ${(share * 100).toFixed(1)} % of it changed`);
      else
        assert.equal(share, 0, `${at}°, ${face}: not mirrored, yet ${(share * 100).toFixed(1)} % of it changed`);
    }
    await page.evaluate(() => document.getElementById('reset').click());
  }
});

test("an experiment's link opens the page with it made and its text shown, and clicking it gives that link", async (t) => {
  for (const [i, { key, edits }] of experiments.entries()) {
    const number = i + 1;
    const { page, url, close } = await openLab(t, { fragment: `#experiment=${number}` });
    await statusReads(page, edits ? applied : '');
    const state = await labState(page);
    assert.deepEqual(state.editors, made(number), `${key}: the editors`);
    assert.deepEqual(state.inUse, made(number), `${key}: the pair in use`);
    const shown = await experimentShown(page);
    assert.match(shown.heading ?? '', new RegExp(`^Experiment ${number}: `), key);
    if (edits) {
      assert.equal(await page.evaluate(() => location.hash), `#experiment=${number}`, `${key}: the address`);
      assert.equal(await page.evaluate(() => document.getElementById('link').value), `${url}#experiment=${number}`);
      // The link's change is an edit in the editor like a click's.
      await undoIn(page, edits[0].stage);
      assert.equal((await labState(page)).editors[edits[0].stage], shipped[edits[0].stage], `${key}: undone`);
    }
    await close();
  }

  // A click gives the address the link above opened.
  const { page, url } = await openLab(t);
  await page.evaluate(() => document.getElementById('experiment-3').click());
  await page.waitForFunction(() => location.hash === '#experiment=3', null, { guard: hangGuards.labAnswers });
  assert.equal(await page.evaluate(() => document.getElementById('link').value), `${url}#experiment=3`);
});

test("an experiment that no longer fits the student's pair changes nothing, and says so", async (t) => {
  const { page } = await openLab(t);
  const mine = { vert: shipped.vert, frag: shipped.frag.replace('const float reliefGain = 2.0;', 'const float reliefGain = 3.0;') };
  await page.evaluate((pair) => {
    window.emboss.editors.frag.setText(pair.frag);
    document.getElementById('apply').click();
  }, mine);
  await statusReads(page, applied);
  await page.evaluate(() => document.getElementById('experiment-1').click());
  const state = await labState(page);
  assert.equal(state.status, 'Experiment 1 no longer applies: emboss_mapping.frag does not hold the text it changes, ' +
    'const float reliefGain = 2.0;, once. Nothing was changed.');
  assert.deepEqual({ editors: state.editors, inUse: state.inUse }, { editors: mine, inUse: mine });
  assert.deepEqual(await experimentShown(page), { heading: null, text: null, link: null });
  // Nothing to undo: Ctrl+Z takes back the student's own edit.
  await undoIn(page, 'frag');
  assert.equal((await labState(page)).editors.frag, shipped.frag);
});

test('a link to an experiment the page does not have opens it as usual, with a line', async (t) => {
  // As usual: with the pair kept from the visit before.
  const { page, url } = await openLab(t);
  const mine = { vert: `${shipped.vert}// mine\n`, frag: shipped.frag };
  await page.evaluate((pair) => {
    window.emboss.editors.vert.setText(pair.vert);
    document.getElementById('apply').click();
  }, mine);
  await statusReads(page, applied);
  for (const [i, fragment] of ['#experiment=99', '#experiment=two'].entries()) {
    // Another query: a page loaded anew, on the same site and storage.
    await page.goto(`${url}?visit=${i}${fragment}`);
    await labShown(page);
    await statusReads(page, 'This link names an experiment the page does not have; the page opened as usual.');
    const state = await labState(page);
    assert.deepEqual({ editors: state.editors, inUse: state.inUse }, { editors: mine, inUse: mine }, fragment);
    // The address holds the kept pair's link, as it does without a link.
    assert.ok(!(await page.evaluate(() => location.hash)).startsWith('#experiment='), `${fragment}: left in the address`);
    assert.deepEqual(await experimentShown(page), { heading: null, text: null, link: null }, fragment);
  }
});
