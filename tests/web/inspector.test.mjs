// The lab's inspector, used as a student uses it: "Show" paints a value of
// the pair on the cube, the probe lists every value at a clicked pixel,
// "Tangent frames" draws each face's frame, and the figures beside the
// cube follow it. The controls are found by their accessible names. What
// the probe reads is checked against the viewer's geometry worked out here
// (geometry.mjs), not against the page's own arithmetic.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { paintedColour } from '../../web/pair-values.js';
import { dot, expectCube, faces, pointOn, project, rotateToEye, towardsLight } from './geometry.mjs';
import { hangGuards } from './hang-guards.mjs';
import {
  frameAt, frameDrawnBy, openPage, sharedBrowser, waitForFrames, waitForMoreFrames,
} from './harness.mjs';
import { applied } from './lab-page.mjs';
import { expectReferenceFrame } from './reference.mjs';
import { shipped } from './shipped.mjs';

const shared = sharedBrowser();


// The ids of the controls whose accessible names the student reads, found
// by those names: a <select> or listbox named by its <label>, a checkbox
// by the label around it, a region by aria-label.
function findControls(page) {
  return page.evaluate(() => {
    const nameOf = (element) => element.getAttribute('aria-label') ??
      [...(element.labels ?? [])].map((label) => label.textContent.trim()).join(' ');
    const find = (selector, name) => [...document.querySelectorAll(selector)].find((e) => nameOf(e) === name)?.id ?? null;
    return {
      show: find('select, [role="listbox"]', 'Show'),
      frames: find('input[type="checkbox"]', 'Tangent frames'),
      probe: find('section, [role="region"]', 'Values at the pixel'),
    };
  });
}

let opened = null;

// One page of the lab for the whole file, its controls found by name, the
// shipped pair in use, the picture shown, no probe and no frames, turning.
async function lab() {
  if (!opened) {
    const { page, pageErrors } = await openPage(shared.browser, shared.server.url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
      !document.getElementById('inspector').hidden && window.emboss.editors.frag !== undefined, null,
    { guard: hangGuards.labShown });
    const controls = await findControls(page);
    assert.deepEqual(Object.values(controls).map((id) => id !== null), [true, true, true],
      `controls by their names: ${JSON.stringify(controls)}`);
    opened = { page, pageErrors, controls };
  }
  const { page, controls } = opened;
  await page.evaluate((ids) => {
    document.getElementById('reset').click();
    const show = document.getElementById(ids.show);
    show.value = '';
    show.dispatchEvent(new Event('change'));
    const frames = document.getElementById(ids.frames);
    if (frames.checked)
      frames.click();
    document.getElementById('unpin').click();
    if (window.emboss.program.isPaused())
      document.getElementById('pause').click();
  }, controls);
  opened.pageErrors.length = 0;
  return opened;
}

// The options of "Show" as the student reads them, by group.
function showOptions(page, id) {
  return page.evaluate((showId) => [...document.getElementById(showId).options].map((o) => ({
    text: o.textContent, group: o.parentElement.tagName === 'OPTGROUP' ? o.parentElement.label : null,
  })), id);
}

// Chooses the option of "Show" whose text begins with `name` and a space
// (in `file`'s group), or "the picture" for null, as a change by the
// student; the frame it redraws, read back, when paused.
function choose(page, id, name, file = 'emboss_mapping.frag') {
  return frameDrawnBy(page, ({ showId, value, group }) => {
    const show = document.getElementById(showId);
    const option = [...show.options].find((o) => (value === null ? o.value === ''
      : o.textContent.startsWith(`${value} `) && o.parentElement.label === group));
    show.value = option.value;
    show.dispatchEvent(new Event('change'));
  }, { showId: id, value: name, group: file });
}

// Pins the probe at canvas pixel (x, y) with a click there.
function clickCanvas(page, x, y) {
  return page.evaluate(({ px, py }) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + px + 0.5, clientY: box.top + py + 0.5 }));
  }, { px: x, py: y });
}

// What the probe's region says: its first line, and per value listed the
// name, the file and the numbers.
async function probeSays(page, id) {
  const { where, lines } = await page.evaluate((probeId) => {
    const region = document.getElementById(probeId);
    return { where: region.querySelector('p').textContent, lines: [...region.querySelectorAll('li')].map((li) => li.textContent) };
  }, id);
  const values = lines.map((line) => {
    const found = /^(\S+) \((\S+)\) = \(?(.*?)\)?$/.exec(line);
    assert.ok(found, `a probe line reads "${line}"`);
    return { name: found[1], file: found[2], text: found[3], numbers: found[3].split(', ').map(Number) };
  });
  return { where, values };
}

function valueOf(said, name, file) {
  const found = said.values.find((v) => v.name === name && v.file === file);
  assert.ok(found, `${name} of ${file} listed: ${said.values.map((v) => v.name).join(', ')}`);
  return found.numbers;
}

// Until the probe's region reads a first line starting with `start`; if it
// never does, the failure says what it read.
async function probeReads(page, id, start) {
  try {
    await page.waitForFunction(({ probeId, text }) =>
      document.getElementById(probeId).querySelector('p').textContent.startsWith(text), { probeId: id, text: start },
    { guard: hangGuards.labAnswers });
  } catch (error) {
    const read = await page.evaluate((probeId) => document.getElementById(probeId).querySelector('p').textContent, id);
    throw new Error(`${error.message}; waiting for "${start}", the probe reads "${read}"`);
  }
}

// The scale the legend gives, from its upper end.
async function legendScale(page) {
  return Number(await page.evaluate(() => document.getElementById('legend-high').textContent));
}

const pixelOf = (face, spin) => {
  const p = project(pointOn(face, 0.5, 0.5), spin);
  return { x: Math.floor(p.x), y: Math.floor(p.y) };
};
const face = (name) => faces.find((f) => f.name.startsWith(name));

test('"Show" lists the shipped pair\'s values by stage, in the order they are declared', async () => {
  const { page, controls, pageErrors } = await lab();
  const options = await showOptions(page, controls.show);
  assert.deepEqual(options[0], { text: 'the picture', group: null });
  const byGroup = (file) => options.filter((o) => o.group === file).map((o) => o.text.split(' ')[0]);
  assert.deepEqual(byGroup('emboss_mapping.frag'), ['ambientColour', 'nl', 'highlightColour', 'texCoords',
    'diffuseColour', 'height', 'heightTowardsLight', 'gain', 'diffuse', 'texel']);
  assert.deepEqual(byGroup('emboss_mapping.vert'), ['n', 's', 't', 'toLight', 'toViewer', 'halfway',
    'lightAlongFace', 'highlight', 'ambientColour', 'nl', 'highlightColour', 'texCoords', 'diffuseColour']);
  const groups = options.slice(1).map((o) => o.group);
  assert.deepEqual([...new Set(groups)], ['emboss_mapping.frag', 'emboss_mapping.vert'], 'the fragment stage first');
  for (const [name, type] of [['nl', 'float'], ['texCoords', 'vec4'], ['lightAlongFace', 'vec2'], ['texel', 'vec4']])
    assert.ok(options.some((o) => o.text.startsWith(`${name} (${type}`)), `${name} shown with its type ${type}`);
  const note = await page.evaluate((id) => document.getElementById(document.getElementById(id)
    .getAttribute('aria-describedby')).textContent, controls.show);
  assert.match(note, /end of\s+main/);
  assert.deepEqual(pageErrors, []);
});

// At 45 degrees the front (+z), left (-x) and top (+y) faces are in view.
test('the probe reads n.l on each face in view as the geometry gives it, and a unit light direction', async () => {
  const { page, controls, pageErrors } = await lab();
  await frameAt(page, 45);
  for (const name of ['front', 'left', 'top']) {
    const f = face(name);
    const { x, y } = pixelOf(f, 45);
    await clickCanvas(page, x, y);
    await probeReads(page, controls.probe, `Pixel (${x}, ${y}), on the ${f.name} face`);
    const said = await probeSays(page, controls.probe);
    const expected = dot(rotateToEye(f.normal, 45), towardsLight);
    for (const file of ['emboss_mapping.frag', 'emboss_mapping.vert']) {
      const [nl] = valueOf(said, 'nl', file);
      assert.ok(Math.abs(nl - expected) < 0.01, `${f.name}: nl in ${file} ${nl}, the geometry's ${expected.toFixed(3)}`);
    }
    const [lx, ly] = valueOf(said, 'lightAlongFace', 'emboss_mapping.vert');
    const [nl] = valueOf(said, 'nl', 'emboss_mapping.vert');
    assert.ok(Math.abs(lx * lx + ly * ly + nl * nl - 1) < 0.01, `${f.name}: |toLight| from its parts ${lx}, ${ly}, ${nl}`);
    for (const value of said.values)
      assert.match(value.text, /^(-?\d+\.\d{3,}|true|false|-?\d+)(, (-?\d+\.\d{3,}|true|false|-?\d+))*$/, `${value.name}: ${value.text}`);
  }
  assert.deepEqual(pageErrors, []);
});

test('the probe on the background lists nothing; the arrow keys move it a pixel', async () => {
  const { page, controls, pageErrors } = await lab();
  await frameAt(page, 45);
  await clickCanvas(page, 5, 5);
  await probeReads(page, controls.probe, 'Pixel (5, 5): nothing of the cube is drawn there');
  assert.deepEqual((await probeSays(page, controls.probe)).values, []);

  const { x, y } = pixelOf(face('front'), 45);
  await clickCanvas(page, x, y);
  await page.evaluate(() => document.getElementById('canvas').focus());
  for (const [key, to] of [['ArrowRight', [x + 1, y]], ['ArrowDown', [x + 1, y + 1]], ['ArrowLeft', [x, y + 1]],
    ['ArrowUp', [x, y]]]) {
    await page.keyboard.press(key);
    await probeReads(page, controls.probe, `Pixel (${to[0]}, ${to[1]}), on the front (+z) face`);
  }
  assert.ok((await probeSays(page, controls.probe)).values.length > 20);
  assert.deepEqual(pageErrors, []);
});

// A value of the student's own, added at the head of the fragment main.
test('a value the student adds is listed after Apply, probes as set on every face, and paints the cube one colour', async () => {
  const { page, controls, pageErrors } = await lab();
  const frag = shipped.frag.replace('void main()\n{\n', 'void main()\n{\n    float mine = 0.375;\n')
    .replace('    float gain', '    float slope = height - heightTowardsLight;\n    float gain');
  assert.equal(frag.split('\n').length, shipped.frag.split('\n').length + 2);
  await page.evaluate((text) => {
    window.emboss.editors.frag.setText(text);
    document.getElementById('apply').click();
  }, frag);
  await page.waitForFunction(({ id }) => [...document.getElementById(id).options].some((o) => o.textContent.startsWith('mine (float')),
    { id: controls.show }, { guard: hangGuards.labAnswers });
  await frameAt(page, 45);
  for (const name of ['front', 'left', 'top']) {
    const { x, y } = pixelOf(face(name), 45);
    await clickCanvas(page, x, y);
    await probeReads(page, controls.probe, `Pixel (${x}, ${y}), on the`);
    assert.deepEqual(valueOf(await probeSays(page, controls.probe), 'mine', 'emboss_mapping.frag'), [0.375], name);
  }
  const painted = await choose(page, controls.show, 'mine');
  const scale = await legendScale(page);
  const expected = paintedColour([0.375], 1, scale).slice(0, 3);
  expectCube(painted, 45, `mine at a scale of ${scale}`, (pixel) => pixel.every((v, c) => Math.abs(v - expected[c]) <= 1));

  // A small signed difference, on the scale it starts at: the slopes of the
  // bricks both ways, plainly apart from the grey of flat ground.
  const slope = await choose(page, controls.show, 'slope');
  let up = 0, down = 0;
  for (let y = 0; y < slope.height; ++y) {
    for (let x = 0; x < slope.width; ++x) {
      const [r, , b] = [0, 1, 2].map((c) => slope.at(x, y, c));
      up += r - b > 60;
      down += b - r > 60;
    }
  }
  // Measured: about 14,000 and 13,000 pixels in each engine.
  assert.ok(up > 5000 && down > 5000, `slopes painted towards orange on ${up} pixels, towards blue on ${down}`);
  assert.deepEqual(await page.evaluate(() => window.emboss.editors.frag.text()), frag, 'the editor keeps the pair');
  assert.deepEqual(pageErrors, []);
});

// Two views of one paused frame compare pixel for pixel: every redraw
// while paused draws the frame shown, never a spin step past it.
test('showing a value and the picture again, the frames on and off, leave the paused frame as it was', async () => {
  const { page, controls, pageErrors } = await lab();
  const reference = await frameAt(page, 0);
  await expectReferenceFrame(page, reference);
  const same = (frame, what) => assert.equal(Buffer.compare(Buffer.from(frame.rgb), Buffer.from(reference.rgb)), 0,
    `${what}: not the frame shown`);

  const height = await choose(page, controls.show, 'height');
  assert.notEqual(Buffer.compare(Buffer.from(height.rgb), Buffer.from(reference.rgb)), 0, 'height painted');
  same(await choose(page, controls.show, null), 'the picture back');

  const framed = await frameDrawnBy(page, (id) => document.getElementById(id).click(), controls.frames);
  const strong = { red: [1, 0, 0], green: [0, 1, 0], blue: [0, 0, 1] };
  for (const [colour, mask] of Object.entries(strong)) {
    let count = 0;
    for (let y = 0; y < framed.height; ++y)
      for (let x = 0; x < framed.width; ++x)
        count += mask.every((m, c) => (m ? framed.at(x, y, c) > 150 : framed.at(x, y, c) < 110)) &&
          !mask.every((m, c) => (m ? reference.at(x, y, c) > 150 : reference.at(x, y, c) < 110));
    assert.ok(count > 50, `${colour} arrows: ${count} pixels`);
  }
  const mirrored = await page.evaluate(() => document.getElementById('frames-mirrored').textContent);
  assert.match(mirrored, /front \(\+z\)/, 'the front face, mirrored, named in words');
  same(await frameDrawnBy(page, (id) => document.getElementById(id).click(), controls.frames), 'the frames off');
  same(await frameDrawnBy(page, () => document.getElementById('apply').click()), 'Apply of the same pair');
  assert.deepEqual(pageErrors, []);
});

test('a view is not the pair: the editors, the link and the storage stay as they were', async () => {
  const { page, controls, pageErrors } = await lab();
  const state = () => page.evaluate(() => ({
    editors: { vert: window.emboss.editors.vert.text(), frag: window.emboss.editors.frag.text() },
    inUse: window.emboss.program.pairInUse(),
    link: document.getElementById('link').value,
    address: location.href,
    stored: localStorage.getItem('emboss-cube.lab'),
  }));
  // The editors as Reset left them kept now, not by the keeping timer
  // meanwhile.
  await page.evaluate(() => window.emboss.keepEditors({
    vert: window.emboss.editors.vert.text(), frag: window.emboss.editors.frag.text(),
  }));
  const before = await state();
  await choose(page, controls.show, 'toLight', 'emboss_mapping.vert');
  await page.evaluate((id) => document.getElementById(id).click(), controls.frames);
  await waitForMoreFrames(page, 3);
  assert.deepEqual(await state(), before);
  assert.deepEqual(before.inUse, shipped);
  assert.deepEqual(pageErrors, []);
});

test('what the pair applied no longer has, or the page cannot read, goes back to the picture with a line', async () => {
  const { page, controls, pageErrors } = await lab();
  const status = () => page.evaluate(() => document.getElementById('show-status').textContent);
  const applyFrag = (frag) => page.evaluate((text) => {
    window.emboss.editors.frag.setText(text);
    document.getElementById('apply').click();
  }, frag);
  // The page reads a pair applied once its first frame is shown.
  const statusReads = (text) => page.waitForFunction((line) => document.getElementById('show-status').textContent === line,
    text, { guard: hangGuards.labAnswers });
  await frameAt(page, 30);
  await choose(page, controls.show, 'gain');
  await applyFrag(shipped.frag.replaceAll('gain', 'strength'));
  await statusReads('gain is not in the pair applied; the picture is shown.');
  assert.equal(await page.evaluate((id) => document.getElementById(id).value, controls.show), '');

  // One that does not build changes nothing.
  const before = await showOptions(page, controls.show);
  await applyFrag('#version 110\nvoid main() { gl_FragColor = ; }\n');
  assert.deepEqual(await showOptions(page, controls.show), before);
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
    'The pair did not build; the cube keeps the last pair that built.');

  // One the driver builds and the page's reader does not follow: the
  // picture only, and why; the lab goes on.
  await applyFrag(shipped.frag.replace('const float reliefGain = 2.0;', '#define GAIN 2.0\nconst float reliefGain = GAIN;'));
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
    applied);
  await page.waitForFunction(() => /#define/.test(document.getElementById('show-status').textContent), null,
    { guard: hangGuards.labAnswers });
  assert.deepEqual(await showOptions(page, controls.show), [{ text: 'the picture', group: null }]);
  assert.deepEqual(pageErrors, []);
});

// A value that is not a number: 0 / 0 of a varying, which the compiler
// cannot fold away. The probe reads the float back and says so in words,
// whatever colour the GPU gives it.
test('a value that is not a number probes as NaN', async () => {
  const { page, controls, pageErrors } = await lab();
  const frag = shipped.frag.replace('void main()\n{\n', 'void main()\n{\n    float broken = (nl - nl) / (nl - nl);\n');
  await page.evaluate((text) => {
    window.emboss.editors.frag.setText(text);
    document.getElementById('apply').click();
  }, frag);
  await frameAt(page, 45);
  const { x, y } = pixelOf(face('front'), 45);
  await clickCanvas(page, x, y);
  await probeReads(page, controls.probe, `Pixel (${x}, ${y}), on the front (+z) face`);
  const said = await probeSays(page, controls.probe);
  assert.equal(said.values.find((v) => v.name === 'broken').text, 'NaN');
  assert.deepEqual(pageErrors, []);
});

test('a value shown and the probe come back with a lost context', async (t) => {
  const { page, controls, pageErrors } = await lab();
  const offered = await page.evaluate(() => {
    window.loseContext = Module.ctx.getExtension('WEBGL_lose_context');
    return window.loseContext !== null;
  });
  if (!offered)
    return t.skip('no WEBGL_lose_context');
  await frameAt(page, 45);
  const shown = await choose(page, controls.show, 'nl');
  const { x, y } = pixelOf(face('top'), 45);
  await clickCanvas(page, x, y);
  await probeReads(page, controls.probe, `Pixel (${x}, ${y}), on the top (+y) face`);
  const before = await probeSays(page, controls.probe);
  const frames = await page.evaluate(() => Module.ccall('webFramesDrawn', 'number'));
  await page.evaluate(() => window.loseContext.loseContext());
  await page.waitForFunction(() => Module.ctx.isContextLost(), null, { guard: hangGuards.pageReacts });
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction((n) => Module.ccall('webFramesDrawn', 'number') > n, frames, { guard: hangGuards.pageReacts });
  await probeReads(page, controls.probe, `Pixel (${x}, ${y}), on the top (+y) face`);
  const after = await probeSays(page, controls.probe);
  assert.deepEqual(after.values.map((v) => v.name), before.values.map((v) => v.name));
  assert.deepEqual(valueOf(after, 'nl', 'emboss_mapping.frag'), valueOf(before, 'nl', 'emboss_mapping.frag'));
  const again = await frameAt(page, 45);
  assert.equal(Buffer.compare(Buffer.from(again.rgb), Buffer.from(shown.rgb)), 0, 'nl painted as before the loss');

  // A pair lost before its first frame gives way to the pair before, and
  // so do the copies that show its values: nl painted as before, not at
  // the half that the pair given up computes.
  const restored = await page.evaluate(() => Module.ccall('webFramesDrawn', 'number'));
  const halfNl = shipped.vert.replace('nl = dot(n, toLight);', 'nl = 0.5 * dot(n, toLight);');
  assert.notEqual(halfNl, shipped.vert);
  await page.evaluate((vert) => {
    window.emboss.editors.vert.setText(vert);
    document.getElementById('apply').click();
    window.loseContext.loseContext();
  }, halfNl);
  await page.waitForFunction(() => Module.ctx.isContextLost(), null, { guard: hangGuards.pageReacts });
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction((n) => Module.ccall('webFramesDrawn', 'number') > n, restored, { guard: hangGuards.pageReacts });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The WebGL context was lost before'),
    null, { guard: hangGuards.labAnswers });
  assert.deepEqual(await page.evaluate(() => window.emboss.program.pairInUse()), shipped);
  const back = await frameAt(page, 45);
  assert.equal(Buffer.compare(Buffer.from(back.rgb), Buffer.from(shown.rgb)), 0, 'nl of the pair back in use');
  assert.deepEqual(pageErrors, []);
});

test('the angle shown follows the turning cube, and the frame rate is given', async () => {
  const { page, pageErrors } = await lab();
  const angleShown = () => page.evaluate(() => document.getElementById('angle-shown').textContent);
  await waitForFrames(page, 1);
  const first = await angleShown();
  await waitForMoreFrames(page, 10);
  await page.waitForFunction((text) => document.getElementById('angle-shown').textContent !== text, first,
    { guard: hangGuards.labAnswers });
  await page.waitForFunction(() => /^\d+\.\d frames per second, \d+\.\d ms per frame\.$/.test(
    document.getElementById('figures').textContent), null, { guard: hangGuards.labAnswers });
  assert.deepEqual(pageErrors, []);
});
