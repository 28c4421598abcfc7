// The lab beside the cube, used as a student and a teacher use it: the
// shader pair in two editors, Apply and the driver's report, the two images,
// the link and the browser's storage, the teacher's controls, and what the
// page does with inputs far larger than any exercise needs. Each test opens
// its pages on an origin of its own (a test server of its own), so that
// what one test leaves in the browser's storage no other test sees.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';
import zlib from 'node:zlib';

import { expectCube, projectedHull } from './geometry.mjs';
import { hangGuards } from './hang-guards.mjs';
import {
  angleAfter, engineName, frameAt, frameDrawnBy, glError, pageLines, sharedBrowser, spinState, tgaFromRgb,
  waitForAnimationFrames, waitForMoreFrames,
} from './harness.mjs';
import { applied, labShown, labState, openLabPage, sameFrame, statusReads } from './lab-page.mjs';
import { expectReferenceFrame } from './reference.mjs';
import { shipped } from './shipped.mjs';

// The page that several tests share (reusedLab below), closed before the
// browser is: hooks run in the order they are added.
let reused = null;
after(async () => {
  const opened = await reused?.catch(() => null);
  await opened?.close();
});
const shared = sharedBrowser();

const stages = ['vert', 'frag'];
const fileName = { vert: 'emboss_mapping.vert', frag: 'emboss_mapping.frag' };

// The lab's status lines, as a student reads them.
const didNotBuild = 'The pair did not build; the cube keeps the last pair that built.';
const lostBeforeDrawn =
  'The WebGL context was lost before the new pair drew a frame; the cube is back on the pair before it.';
const appliedWhenBack = 'The WebGL context is gone for now; the pair is applied when it is back.';
const imageRefused = 'blad podczas wczytywania tekstury';

// A page of the lab of the test `t`'s own, which ends with it, however it
// ends. The page that tests share is closed first: one page is open at a
// time, since WebKit draws only the page in front (one behind it gets no
// animation frames, and so no frame of the program's).
async function openLab(t, files = {}, options = {}) {
  const before = reused;
  reused = null;
  await (await before?.catch(() => null))?.close();
  const opened = await openLabPage(shared.browser, files, options);
  t.after(opened.close);
  return opened;
}

// One page of the lab for the tests that need no fresh start, which come
// one after another: a new page costs a second or more in Chromium. Each
// such test has it with Reset
// pressed (the shipped pair, images and editors back, nothing kept) and the
// cube turning, and pageErrors holds what the page threw during that test
// alone.
async function reusedLab() {
  reused ??= openLabPage(shared.browser);
  const { page, pageErrors } = await reused;
  await page.evaluate(() => {
    document.getElementById('reset').click();
    if (window.emboss.program.isPaused())
      document.getElementById('pause').click();
  });
  // What the page threw before was the earlier tests' to find.
  pageErrors.length = 0;
  return { page, pageErrors };
}

// The pair put in the editors, and then, if `button` is given, that
// button clicked.
function setEditors(page, pair, button = null) {
  return page.evaluate(({ texts, id }) => {
    for (const stage of ['vert', 'frag'])
      window.emboss.editors[stage].setText(texts[stage]);
    if (id)
      document.getElementById(id).click();
  }, { texts: pair, id: button });
}

function click(page, id) {
  return page.evaluate((name) => document.getElementById(name).click(), id);
}

// The pair in the editors, applied with the Apply button, whose click the
// lab answers at once; then the lab's state.
async function applyPair(page, pair) {
  await setEditors(page, pair, 'apply');
  return labState(page);
}

// `text` with the line that starts with `start` (exactly one) put through
// `change`; and that line's number.
function withLine(text, start, change) {
  const lines = text.split('\n');
  const found = lines.flatMap((line, i) => (line.startsWith(start) ? [i] : []));
  assert.equal(found.length, 1, `one line starting "${start}"`);
  lines[found[0]] = change(lines[found[0]]);
  return { text: lines.join('\n'), line: found[0] + 1 };
}

// A fragment stage that paints everything `rgb` (levels 0-255).
function plainFrag(rgb) {
  const [r, g, b] = rgb.map((level) => (level / 255).toFixed(6));
  return `#version 110\n// One colour all over.\nvoid main()\n{\n    gl_FragColor = vec4(${r}, ${g}, ${b}, 1.0);\n}\n`;
}

const plainPair = (rgb) => ({ vert: shipped.vert, frag: plainFrag(rgb) });
const isSame = (pair, other) => pair.vert === other.vert && pair.frag === other.frag;

const nearly = (rgb) => (pixel) => pixel.every((v, c) => Math.abs(v - rgb[c]) <= 1);

function expectPlainCube(frame, spin, rgb, what) {
  expectCube(frame, spin, `${what} (${rgb})`, nearly(rgb));
}

async function goOn(page) {
  await page.evaluate(() => window.emboss.program.isPaused() && document.getElementById('pause').click());
}

// Asks for nothing the page has no reason to do: no element made from the
// texts shown (the page has no image of its own), nothing run from one.
async function expectNoMarkupRun(page, what) {
  const made = await page.evaluate(() => ({ images: document.querySelectorAll('img').length, ran: 'xss' in window }));
  assert.deepEqual(made, { images: 0, ran: false }, what);
}

// Without quotes, which Firefox does not hand to the driver as they are.
const markup = '<img src=x onerror=window.xss=1>';

test('each editor holds its shipped file byte for byte, named by it, and downloads as it', async (t) => {
  const { page, pageErrors } = await openLab(t);
  const shown = await page.evaluate(() => Object.fromEntries(['vert', 'frag'].map((stage) => {
    const editor = window.emboss.editors[stage];
    const area = document.querySelector(`#editor-${stage} .cm-content`);
    return [stage, {
      text: editor.text(),
      firstLine: editor.view.state.doc.line(1).text,
      firstLineShown: area.querySelector('.cm-line').textContent,
      role: area.getAttribute('role'),
      label: area.getAttribute('aria-label'),
      labelledBy: area.getAttribute('aria-labelledby'),
    }];
  })));
  for (const stage of stages) {
    const { text, ...area } = shown[stage];
    assert.equal(text, shipped[stage], `${stage}: the editor's text`);
    assert.deepEqual(area, {
      firstLine: '#version 110', firstLineShown: '#version 110', role: 'textbox', label: fileName[stage],
      labelledBy: null,
    }, stage);
  }
  const state = await labState(page);
  assert.deepEqual({ status: state.status, report: state.report, inUse: state.inUse },
    { status: '', report: '', inUse: shipped });
  assert.equal(await page.evaluate(() => document.getElementById('link').value), '');

  // Download gives the file as the editor holds it, edits and all, in
  // UTF-8. The browser's own download is cancelled after the page's handler
  // has made the address (a download may open a dialogue in some engines);
  // the file is the blob the address was made for, kept on its way (the
  // page's policy lets it fetch nothing but its own files).
  const download = (stage) => page.evaluate(async (name) => {
    const link = document.getElementById(`download-${name}`);
    const makeAddress = URL.createObjectURL;
    let blob = null;
    URL.createObjectURL = (object) => {
      blob = object;
      return makeAddress.call(URL, object);
    };
    link.addEventListener('click', (event) => event.preventDefault(), { once: true });
    link.click();
    URL.createObjectURL = makeAddress;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return { name: link.getAttribute('download'), href: link.href.startsWith('blob:'), bytes: btoa(String.fromCharCode(...bytes)) };
  }, stage);
  const edited = { vert: shipped.vert + '// Zażółć gęślą jaźń.\n', frag: shipped.frag.replace('2.0', '3.0') };
  for (const pair of [shipped, edited]) {
    await setEditors(page, pair);
    for (const stage of stages) {
      const { name, href, bytes } = await download(stage);
      assert.deepEqual({ name, href }, { name: fileName[stage], href: true });
      assert.ok(Buffer.from(bytes, 'base64').equals(Buffer.from(pair[stage], 'utf8')),
        `${stage}: the download is not the editor's text`);
    }
  }
  assert.deepEqual(pageErrors, []);
});

// Each a one-line change to a stage of the shipped pair, to the line that
// starts with `start`: the report names that line, and it alone is marked,
// but for a failed link, which names no line.
const failures = [
  {
    name: 'a misspelt name in the vertex stage',
    stage: 'vert', start: '    nl = dot(n, toLight);', change: (l) => l.replace('toLight', 'toLigth'),
    heading: 'GL_COMPILE_STATUS ERROR!', log: /'toLigth'/,
  },
  {
    name: 'a misspelt name in the fragment stage',
    stage: 'frag', start: '    float gain = reliefGain', change: (l) => l.replace('reliefGain', 'reliefGian'),
    heading: 'GL_COMPILE_STATUS ERROR!', log: /'reliefGian'/,
  },
  {
    // The driver quotes the directive's text: the report must show it as
    // text.
    name: 'markup in the driver\'s log',
    stage: 'frag', start: '// Emboss bump mapping, fragment stage.', change: () => `#error ${markup}`,
    heading: 'GL_COMPILE_STATUS ERROR!', log: new RegExp(markup.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')),
  },
  {
    // The vertex stage no longer hands diffuseColour on, which the fragment
    // stage reads: each stage compiles, the link fails.
    name: 'a varying the fragment stage reads and the vertex stage does not write',
    stage: 'vert', start: 'varying vec3 diffuseColour;', change: (l) => l.replace('varying ', ''),
    heading: 'GL_LINK_STATUS ERROR!', log: /diffuseColour/, link: true,
  },
];

test('a broken line is reported by its number and marked while the cube turns on; undone, it builds', async () => {
  const { page, pageErrors } = await reusedLab();
  const reference = await frameAt(page, 0);
  await expectReferenceFrame(page, reference);
  await goOn(page);
  for (const failure of failures) {
    const { text, line } = withLine(shipped[failure.stage], failure.start, failure.change);
    // Changed in place, as a student's edit, so that CodeMirror can undo it.
    await page.evaluate(({ stage, number, newText }) => {
      const { view } = window.emboss.editors[stage];
      const old = view.state.doc.line(number);
      view.dispatch({ changes: { from: old.from, to: old.to, insert: newText } });
    }, { stage: failure.stage, number: line, newText: text.split('\n')[line - 1] });
    await click(page, 'apply');
    const state = await labState(page);
    const [heading, ...log] = state.report.split('\n');
    assert.equal(heading, failure.heading, failure.name);
    assert.match(log.join('\n'), failure.log, failure.name);
    assert.equal(state.status, didNotBuild, failure.name);
    // Every line the log names is the broken one, in the student's own
    // numbering, and it alone is marked, in the stage at fault.
    const named = [...new Set(log.flatMap((l) => /\b0:(\d+)/.exec(l)?.[1] ?? []).map(Number))];
    const expected = failure.link ? [] : [line];
    assert.deepEqual(named, expected, `${failure.name}: the lines the log names`);
    const other = failure.stage === 'vert' ? 'frag' : 'vert';
    assert.deepEqual(state.marked, { [failure.stage]: expected, [other]: [] }, `${failure.name}: marked lines`);
    assert.deepEqual(state.inUse, shipped, `${failure.name}: the pair in use`);
    await waitForMoreFrames(page, 3);
    assert.ok(sameFrame(await frameAt(page, 0), reference), `${failure.name}: the frame changed`);
    await goOn(page);
    await expectNoMarkupRun(page, failure.name);

    // Undone in the editor and applied with Ctrl+Enter, which leaves the
    // text as it is.
    await page.evaluate((stage) => window.emboss.editors[stage].view.focus(), failure.stage);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+Enter');
    await statusReads(page, applied);
    const undone = await labState(page);
    assert.deepEqual(undone, {
      status: applied, report: '', editors: shipped, marked: { vert: [], frag: [] }, inUse: shipped,
    }, `${failure.name}: undone`);
  }
  assert.ok(sameFrame(await frameAt(page, 0), reference), 'undone, the frame is not the reference');
  assert.deepEqual(pageErrors, []);
});

// The vertex stage without the tangent input, and one with the position
// alone: the arrays of the inputs a pair drops must be off, or Firefox
// draws nothing.
const withoutTangent = [
  ['    vec3 s = gl_MultiTexCoord1.xyz;', () => '    vec3 s = vec3(1.0, 0.0, 0.0);'],
  ['    vec3 t = gl_MultiTexCoord1.w * cross(n, s);', () => '    vec3 t = cross(n, s);'],
].reduce((text, [start, change]) => withLine(text, start, change).text, shipped.vert);
const positionAlone =
  '#version 110\n// The corner\'s position and nothing else.\nvoid main()\n{\n    gl_Position = ftransform();\n}\n';

// The texture as the shipped pair lights it, under the vertex colour (1,
// 0.5, 0.5): red at least as strong as green and blue, and never the white
// of the background, which a pair that draws nothing would leave.
const tintedRed = ([r, g, b]) => r >= g && r >= b && !(r === 255 && g === 255 && b === 255);

const drawingPairs = [
  { name: 'a fragment stage of one colour', pair: plainPair([51, 153, 204]), inside: nearly([51, 153, 204]) },
  {
    name: 'a vertex stage that reads the position alone',
    pair: { vert: positionAlone, frag: plainFrag([204, 102, 0]) }, inside: nearly([204, 102, 0]),
  },
  {
    name: 'the shipped pair without the tangent input',
    pair: { vert: withoutTangent, frag: shipped.frag }, inside: tintedRed,
  },
];

test('a changed pair draws as it says: one colour on the white background, and pairs that drop inputs', async () => {
  const { page, pageErrors } = await reusedLab();
  for (const { name, pair, inside } of drawingPairs) {
    const state = await applyPair(page, pair);
    assert.deepEqual({ status: state.status, report: state.report, inUse: state.inUse },
      { status: applied, report: '', inUse: pair }, name);
    expectCube(await frameAt(page, 37), 37, name, inside);
    assert.equal(await glError(page), 0, `${name}: WebGL error flag`);
  }
  assert.deepEqual(pageErrors, []);
});

// An image file put in the lab's file input as the browser's file chooser
// puts it there: a DataTransfer's file list given to the input, then its
// change event. (Only Playwright can choose a file in a file input, and
// only for Chromium here.) `file` is { name, bytes }, or one made in the
// page, so that nothing large crosses to it: { name, zeros: size } or
// { name, tga32: side }, a square true-colour image of 32 bits, mid grey.
// Until the page has answered on its status line.
async function chooseImage(page, unit, file) {
  await page.evaluate(({ input, name, base64, zeros, tga32 }) => {
    let bytes;
    if (base64 !== undefined) {
      bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    } else if (zeros !== undefined) {
      bytes = new Uint8Array(zeros);
    } else {
      bytes = new Uint8Array(18 + tga32 * tga32 * 4).fill(128);
      bytes.set([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, tga32 & 255, tga32 >> 8, tga32 & 255, tga32 >> 8, 32, 0]);
    }
    document.getElementById('status').textContent = '';
    const chosen = new DataTransfer();
    chosen.items.add(new File([bytes], name));
    const element = document.getElementById(input);
    element.files = chosen.files;
    element.dispatchEvent(new Event('change', { bubbles: true }));
  }, {
    input: `image-tex${unit}`, name: file.name, zeros: file.zeros, tga32: file.tga32,
    base64: file.bytes && Buffer.from(file.bytes).toString('base64'),
  });
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', null,
    { guard: hangGuards.labAnswers });
}

const image = tgaFromRgb(8, 8, new Uint8Array(8 * 8 * 3).fill(100));
// As startup.test.mjs: run-length encoded (type 10), and shorter than its
// header says; the reader refuses both.
const runLengthImage = Buffer.concat([Buffer.from([0, 0, 10]), image.subarray(3)]);
const truncatedImage = image.subarray(0, 18 + 10);
const green = tgaFromRgb(4, 4, new Uint8Array(4 * 4 * 3).map((_, i) => (i % 3 === 1 ? 200 : 0)));
const flatBumps = tgaFromRgb(4, 4, new Uint8Array(4 * 4 * 3).fill(128));

test('a refused image leaves the picture as it was and says so; one taken is drawn; Reset restores', async () => {
  const { page, pageErrors } = await reusedLab();
  const reference = await frameAt(page, 0);
  await expectReferenceFrame(page, reference);
  const answer = () => page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    report: document.getElementById('report').textContent,
  }));

  const refused = [[0, 'bricks-rle.tga', runLengthImage], [1, 'bumps-cut-short.tga', truncatedImage]];
  for (const [unit, name, bytes] of refused) {
    await chooseImage(page, unit, { name, bytes });
    assert.deepEqual(await answer(),
      { status: `${name} was refused; tex${unit}.tga stays as it was.`, report: imageRefused }, name);
    assert.ok(sameFrame(await frameAt(page, 0), reference), `${name}: the frame changed`);
  }

  // A green colour texture: no red left on the cube but the highlight's,
  // which stays far below a level. The file's name, markup and all, is
  // shown as text.
  const greenName = `${markup}.tga`;
  await chooseImage(page, 0, { name: greenName, bytes: green });
  assert.deepEqual(await answer(), { status: `${greenName} is now tex0.tga.`, report: '' });
  expectCube(await frameAt(page, 0), 0, 'green texture', ([r, g, b]) => r === 0 && g > 15 && b === 0);
  await expectNoMarkupRun(page, 'an image named with markup');
  // A flat bump map: no relief, so each face is one colour.
  await chooseImage(page, 1, { name: 'flat.tga', bytes: flatBumps });
  assert.deepEqual(await answer(), { status: 'flat.tga is now tex1.tga.', report: '' });
  const flat = await frameAt(page, 0);
  const colours = new Set();
  const depthInside = projectedHull(0);
  for (let y = 0; y < 400; ++y) {
    for (let x = 0; x < 400; ++x) {
      if (depthInside(x + 0.5, y + 0.5) > 1.5)
        colours.add([0, 1, 2].map((c) => flat.at(x, y, c)).join());
    }
  }
  assert.ok(colours.size <= 9, `${colours.size} colours on the cube without relief, where each face is one colour`);

  await click(page, 'reset');
  assert.equal((await answer()).status, applied);
  await expectReferenceFrame(page, await frameAt(page, 0));
  assert.deepEqual(pageErrors, []);
});

// Pause stops the frames, one frame forward turns the cube 0.05 degrees,
// the slider draws the frame at its angle, and Go on turns on from there.
test('the teacher\'s controls: Pause, one frame forward, the angle slider and Go on', async () => {
  const { page, pageErrors } = await reusedLab();
  const controls = () => page.evaluate(() => ({
    paused: window.emboss.program.isPaused(),
    shown: window.emboss.program.shownAngle(),
    button: document.getElementById('pause').textContent,
    angleShown: document.getElementById('angle-shown').textContent,
  }));
  await waitForMoreFrames(page, 2);
  await click(page, 'pause');
  const paused = await spinState(page);
  await waitForAnimationFrames(page, 10);
  assert.deepEqual(await spinState(page), paused, 'frames drawn while paused');
  let before = await controls();
  assert.deepEqual({ paused: before.paused, button: before.button }, { paused: true, button: 'Go on' });

  for (let step = 1; step <= 3; ++step) {
    const { frames } = await spinState(page);
    await click(page, 'step');
    const after = await controls();
    const shown = angleAfter(1, before.shown);
    assert.deepEqual(after, { paused: true, shown, button: 'Go on', angleShown: `${shown.toFixed(2)}°` },
      `step ${step}`);
    assert.equal((await spinState(page)).frames, frames + 1, `step ${step}: frames drawn`);
    before = after;
  }

  const slid = await frameDrawnBy(page, () => {
    const slider = document.getElementById('angle');
    slider.value = '123.45';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const atSlider = await controls();
  assert.deepEqual(atSlider, { paused: true, shown: Math.fround(123.45), button: 'Go on', angleShown: '123.45°' });
  assert.ok(sameFrame(slid, await frameAt(page, 123.45)), 'the slider\'s frame is not the frame at its angle');

  // frameAt drew the frame at 123.45 last, and turned the spin a step on.
  const from = await spinState(page);
  assert.equal(from.angle, angleAfter(1, Math.fround(123.45)));
  await click(page, 'pause');
  await waitForMoreFrames(page, 5, from.frames);
  const turning = await spinState(page);
  const more = turning.frames - from.frames;
  assert.equal(turning.angle, angleAfter(more, from.angle), `after ${more} frames`);
  const on = await controls();
  assert.deepEqual({ paused: on.paused, button: on.button }, { paused: false, button: 'Pause' });
  assert.deepEqual(pageErrors, []);
});

// Emscripten's GLUT, which the program uses, listens for keys on the whole
// window: the lab's keys must reach the lab and not the program. All that
// is seen is compared at the end, so that a failure shows every key that
// went astray.
test('keys typed in the lab stay there: letters land, Space presses, Esc does not stop the cube', async () => {
  const { page, pageErrors } = await reusedLab();
  const paused = () => page.evaluate(() => window.emboss.program.isPaused());
  const printedBefore = (await pageLines(page)).length;
  const printed = async () => (await pageLines(page)).slice(printedBefore);
  const seen = {};
  // Typed at the end of the vertex stage's second line, a comment.
  await page.evaluate(() => {
    const { view } = window.emboss.editors.vert;
    view.dispatch({ selection: { anchor: view.state.doc.line(2).to } });
    view.focus();
  });
  for (const key of ['x', 'Space', 'Shift+Q', '7', 'Enter'])
    await page.keyboard.press(key);
  seen.typed = await page.evaluate(() => window.emboss.editors.vert.text());

  // Esc in the editor, on a button, on the slider and in the link's box;
  // the browser's animation frames let the program see it, if it can.
  seen.pausedByEsc = {};
  for (const target of ['editor', 'apply', 'angle', 'link']) {
    await page.evaluate((id) => (id === 'editor' ? window.emboss.editors.vert.view.focus()
      : document.getElementById(id).focus()), target);
    await page.keyboard.press('Escape');
    await waitForAnimationFrames(page, 3);
    seen.pausedByEsc[target] = await paused();
    await goOn(page);
  }
  seen.linesBeforeEscOnPage = await printed();

  // Space on the focused Pause button presses it, as on any button.
  await page.evaluate(() => document.getElementById('pause').focus());
  await page.keyboard.press('Space');
  await waitForAnimationFrames(page, 3);
  seen.pausedBySpaceOnPause = await paused();
  await goOn(page);

  // With nothing focused, Esc is the program's: it stops the cube.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Escape');
  await waitForAnimationFrames(page, 3);
  seen.pausedByEscOnPage = await paused();
  seen.lines = await printed();
  seen.pauseButton = await page.evaluate(() => document.getElementById('pause').textContent);

  assert.deepEqual(seen, {
    typed: withLine(shipped.vert, '// Emboss bump mapping, vertex stage.', (l) => `${l}x Q7\n`).text,
    pausedByEsc: { editor: false, apply: false, angle: false, link: false },
    linesBeforeEscOnPage: [],
    pausedBySpaceOnPause: true,
    pausedByEscOnPage: true,
    lines: ['Esc: animacja zatrzymana'],
    pauseButton: 'Go on',
  });
  assert.deepEqual(pageErrors, []);
});

const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
const pairLink = (pair) => '#pair=' + base64url(zlib.deflateRawSync(JSON.stringify(pair)));

test('a link carries the applied pair: opened afresh, it shows it (markup as text) and draws with it', async (t) => {
  const colour = [204, 102, 0];
  const pair = {
    vert: withLine(shipped.vert, '// Emboss bump mapping, vertex stage.', (l) => `${l} ${markup} Zażółć.`).text,
    frag: plainFrag(colour),
  };
  const first = await openLab(t);
  assert.equal((await applyPair(first.page, pair)).status, applied);
  await first.page.waitForFunction(() => location.hash.startsWith('#pair=') &&
    document.getElementById('link').value === location.href, null, { guard: hangGuards.labAnswers });
  const link = await first.page.evaluate(() => location.href);

  // A pair whose link would be longer than the page reads has none; Copy
  // link says why.
  const noise = Array.from({ length: 40000 }, (_, i) => ((i * 2654435761) >>> 7).toString(36)).join('');
  const huge = { vert: `${shipped.vert}// ${noise}\n`, frag: shipped.frag };
  assert.equal((await applyPair(first.page, huge)).status, applied);
  await first.page.waitForFunction(() => location.hash === '' && document.getElementById('link').value === '', null,
    { guard: hangGuards.labAnswers });
  await click(first.page, 'copy-link');
  assert.equal((await labState(first.page)).status, 'This pair is too large for a link: download it instead.');
  await first.close();

  // Opened where nothing is kept: all it shows comes from the link.
  const second = await openLab(t, {}, { fragment: link.slice(link.indexOf('#')) });
  const state = await labState(second.page);
  assert.deepEqual(state, { status: applied, report: '', editors: pair, marked: { vert: [], frag: [] }, inUse: pair });
  const shownLine = await second.page.evaluate(() =>
    document.querySelectorAll('#editor-vert .cm-content .cm-line')[1].textContent);
  assert.equal(shownLine, pair.vert.split('\n')[1]);
  await expectNoMarkupRun(second.page, 'markup in a linked pair');
  expectPlainCube(await frameAt(second.page, 37), 37, colour, 'the linked pair');
  assert.deepEqual([...first.pageErrors, ...second.pageErrors], []);
});

// Links that cannot be used: each opens the shipped pair with a line that
// says so. A link cut short, as a mail program may cut it, and one longer
// than the page reads (one of tens of megabytes once unpacked: the test of
// such inputs below).
const badLinks = [
  {
    name: 'cut short', fragment: pairLink(plainPair([0, 0, 255])).slice(0, 60),
    status: 'This link is damaged; the shipped pair is shown.',
  },
  {
    name: 'longer than the page reads', fragment: '#pair=' + 'A'.repeat(70 * 1024),
    status: 'This link is 70 KB, more than the page reads; the shipped pair is shown.',
  },
];

// Opened with a link that cannot be used: the shipped pair, in the editors
// and in use, the line that says why, and no link left in the address.
async function expectLinkRefused(page, name, status) {
  const state = await labState(page);
  assert.deepEqual(state, {
    status, report: '', editors: shipped, marked: { vert: [], frag: [] }, inUse: shipped,
  }, name);
  assert.equal(await page.evaluate(() => location.hash), '', `${name}: the address keeps the link`);
}

test('a link that cannot be used opens the shipped pair and says why in one line', async (t) => {
  for (const { name, fragment, status } of badLinks) {
    const { page, pageErrors, close } = await openLab(t, {}, { fragment });
    await expectLinkRefused(page, name, status);
    await waitForMoreFrames(page, 3);
    assert.deepEqual(pageErrors, [], name);
    await close();
  }
});

// A link that unpacks whole but holds no pair the page ever made (its
// fragment stage is missing) has been altered: it is damaged, and nothing
// in it is too large.
test('a link whose pair lacks a stage is called damaged, not too large', async (t) => {
  const { page, pageErrors } = await openLab(t, {}, { fragment: pairLink({ vert: shipped.vert }) });
  await expectLinkRefused(page, 'a pair without its fragment stage',
    'This link is damaged; the shipped pair is shown.');
  assert.deepEqual(pageErrors, []);
});

test('a reload shows the edits and draws with the pair applied; after Reset, the shipped pair', async (t) => {
  const { page, url } = await openLab(t);
  const colour = [0, 153, 102];
  const pair = plainPair(colour);
  assert.equal((await applyPair(page, pair)).status, applied);
  // Typed on, not applied.
  const editing = { vert: pair.vert, frag: pair.frag + '// Still to apply.\n' };
  await setEditors(page, editing);
  await page.waitForFunction(() => Object.keys(localStorage).some((key) =>
    localStorage.getItem(key).includes('// Still to apply.')), null, { guard: hangGuards.labAnswers });

  await page.goto(url);
  await labShown(page);
  // The pair kept in use is applied as the page starts, as if Apply had
  // been pressed.
  const reloaded = await labState(page);
  assert.deepEqual(reloaded,
    { status: applied, report: '', editors: editing, marked: { vert: [], frag: [] }, inUse: pair });
  // The address carries the pair in use again, for a link.
  await page.waitForFunction(() => location.hash.startsWith('#pair=') &&
    document.getElementById('link').value === location.href, null, { guard: hangGuards.labAnswers });
  expectPlainCube(await frameAt(page, 37), 37, colour, 'after the reload');

  // Reset keeps nothing; the editors' texts, the shipped pair's now, may
  // be kept (300 ms after the change) or not before the reload: the page
  // shows the shipped pair either way.
  await click(page, 'reset');
  await page.goto(url);
  await labShown(page);
  const reset = await labState(page);
  assert.deepEqual({ status: reset.status, editors: reset.editors, inUse: reset.inUse },
    { status: '', editors: shipped, inUse: shipped });
  await expectReferenceFrame(page, await frameAt(page, 0));
});

// An edit that drew comes back with the context; one lost before its first
// frame gives way to the pair before it; one applied while the context is
// lost waits for it.
test('a lost context brings back the pair that drew, and takes an Apply made meanwhile', async (t) => {
  const { page, pageErrors } = await openLab(t);
  const offered = await page.evaluate(() => {
    window.loseContext = Module.ctx.getExtension('WEBGL_lose_context');
    window.lossesHeard = 0;
    document.getElementById('canvas').addEventListener('webglcontextlost', () => ++window.lossesHeard);
    return window.loseContext !== null;
  });
  if (!offered)
    return t.skip(`${engineName} offers no WEBGL_lose_context`);
  let losses = 0;
  // The test's listener, added after the program's, hears the loss after it.
  const lossHeard = () => page.waitForFunction((n) => window.lossesHeard >= n, ++losses,
    { guard: hangGuards.pageReacts });
  const restore = async () => {
    const { frames } = await spinState(page);
    await page.evaluate(() => window.loseContext.restoreContext());
    await waitForMoreFrames(page, 3, frames);
  };
  const colours = { drew: [204, 0, 102], neverDrew: [102, 204, 0], whileLost: [0, 102, 204] };

  // Applied and drawn, then lost: back with it.
  assert.equal((await applyPair(page, plainPair(colours.drew))).status, applied);
  await page.waitForFunction(() => location.hash.startsWith('#pair='), null, { guard: hangGuards.labAnswers });
  const drewLink = await page.evaluate(() => location.href);
  await waitForMoreFrames(page, 3);
  await page.evaluate(() => window.loseContext.loseContext());
  await lossHeard();
  await restore();
  let state = await labState(page);
  assert.deepEqual({ status: state.status, inUse: state.inUse }, { status: applied, inUse: plainPair(colours.drew) });
  expectPlainCube(await frameAt(page, 37), 37, colours.drew, 'the pair that drew, after the loss');
  await goOn(page);

  // Applied and lost in the same task, before any frame of it: back with
  // the pair before, in use, in the address and in the link; the editors
  // keep the student's text.
  await setEditors(page, plainPair(colours.neverDrew));
  const statusAtApply = await page.evaluate(() => {
    document.getElementById('apply').click();
    window.loseContext.loseContext();
    return document.getElementById('status').textContent;
  });
  assert.equal(statusAtApply, applied);
  await lossHeard();
  await restore();
  await statusReads(page, lostBeforeDrawn);
  await page.waitForFunction((address) => location.href === address &&
    document.getElementById('link').value === address, drewLink, { guard: hangGuards.labAnswers });
  state = await labState(page);
  assert.deepEqual({ editors: state.editors, inUse: state.inUse },
    { editors: plainPair(colours.neverDrew), inUse: plainPair(colours.drew) });
  expectPlainCube(await frameAt(page, 37), 37, colours.drew, 'the pair before the one that never drew');
  await goOn(page);

  // Applied while lost: not the student's error, and applied once the
  // context is back.
  await page.evaluate(() => window.loseContext.loseContext());
  await lossHeard();
  state = await applyPair(page, plainPair(colours.whileLost));
  assert.deepEqual({ status: state.status, report: state.report, marked: state.marked },
    { status: appliedWhenBack, report: '', marked: { vert: [], frag: [] } });
  await restore();
  await statusReads(page, applied);
  state = await labState(page);
  assert.deepEqual({ report: state.report, inUse: state.inUse }, { report: '', inUse: plainPair(colours.whileLost) });
  expectPlainCube(await frameAt(page, 37), 37, colours.whileLost, 'the pair applied while the context was lost');
  assert.deepEqual(pageErrors, []);
});

// The text pasted into an editor as the browser pastes it: a paste event on
// its text area that carries the text, made in the page (Firefox takes the
// text from the event's dataType and data, the others from the
// DataTransfer). The lab answers at once.
function paste(page, stage, { text, repeat = 1 }) {
  return page.evaluate(({ name, piece, times }) => {
    const pasted = piece.repeat(times);
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    window.emboss.editors[name].view.contentDOM.dispatchEvent(new ClipboardEvent('paste',
      { clipboardData: data, dataType: 'text/plain', data: pasted, bubbles: true, cancelable: true }));
  }, { name: stage, piece: text, times: repeat });
}

test('tens of megabytes linked, pasted or chosen, and a shader over 1 MiB, are refused in a line', async (t) => {
  // A link of tens of megabytes unpacked is a small one: a longer one would
  // not reach the page.
  const bomb = pairLink({ vert: 'x'.repeat(30e6), frag: '' });
  assert.ok(bomb.length < 64 * 1024, `the link is ${bomb.length} characters`);
  const { page, pageErrors } = await openLab(t, {}, { fragment: bomb });
  await expectLinkRefused(page, 'a link of 30 MB unpacked',
    'This link holds more than the page takes; the shipped pair is shown.');
  await waitForMoreFrames(page, 3);

  const status = () => page.evaluate(() => document.getElementById('status').textContent);
  // A small paste lands, which shows the paste reaches the editor.
  await paste(page, 'frag', { text: '// pasted\n' });
  assert.equal(await page.evaluate(() => window.emboss.editors.frag.text()), '// pasted\n' + shipped.frag);
  await setEditors(page, shipped);

  await paste(page, 'frag', { text: 'x', repeat: 30e6 });
  assert.equal(await status(),
    'emboss_mapping.frag: the change would make it longer than the page takes; it was not made.');
  assert.equal(await page.evaluate(() => window.emboss.editors.frag.text()), shipped.frag);
  await waitForMoreFrames(page, 3);

  // Under 1 Mi characters, over 1 MiB in UTF-8: the editor takes it,
  // Apply does not.
  const heavy = { vert: `${shipped.vert}// ${'ż'.repeat(600000)}\n`, frag: shipped.frag };
  const state = await applyPair(page, heavy);
  // (The pair in use compared as a flag: a diff of 1 MB would drown the log.)
  assert.deepEqual({ status: state.status, report: state.report, shippedInUse: isSame(state.inUse, shipped) }, {
    status: 'emboss_mapping.vert is 1.1 MB; the page takes a shader of up to 1.0 MB.', report: '', shippedInUse: true,
  });
  await waitForMoreFrames(page, 3);

  // An image larger than the page takes is refused before it is read; one
  // of the largest size it takes, 2048 x 2048 pixels of 32 bits, is read
  // and taken.
  await page.evaluate(() => {
    const read = Blob.prototype.arrayBuffer;
    window.filesRead = 0;
    Blob.prototype.arrayBuffer = function (...args) {
      ++window.filesRead;
      return read.apply(this, args);
    };
  });
  await chooseImage(page, 0, { name: 'huge.tga', zeros: 30e6 });
  assert.equal(await status(),
    'huge.tga is 28.6 MB; the page takes an image of up to 16.0 MB. tex0.tga stays as it was.');
  assert.equal(await page.evaluate(() => window.filesRead), 0, 'the image too large was read');
  await chooseImage(page, 1, { name: 'largest.tga', tga32: 2048 });
  assert.equal(await status(), 'largest.tga is now tex1.tga.');
  assert.equal(await page.evaluate(() => window.filesRead), 1);
  await waitForMoreFrames(page, 3);
  assert.deepEqual(pageErrors, []);
});
