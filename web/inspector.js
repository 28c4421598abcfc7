// The lab's inspector, as the student works it: "Show", which paints one
// value of the pair in use on the cube in place of the picture, with its
// legend and scale; the probe, pinned by a click on the cube (or moved with
// the arrow keys), which lists every value at that pixel as the GPU
// computed it; "Tangent frames", which draws each face's frame over the
// cube; and the figures a student asks about: frames per second and the
// angle shown.
//
// Which values the pair has, and the copies of the pair that compute them,
// come from pair-values.js; the program builds and draws the copies
// (inspector.cpp, frames.cpp) through program.js. A view never touches the
// pair in the editors, the link or the storage: the copies live in the
// program's lab/ folder only. Every text from the student's pair is set as
// text, never as markup.
//
// For a screen reader: the canvas's name says what it shows (the pair or
// the value, turning or paused, the angle), and the probe's reading is read
// out once each time the probe moves.
import { analysePair, paint, probePair, showPair } from './pair-values.js';
import { samePair } from './saved.js';
import { onSwitch, phrase, put, putAttribute, text } from './words.js';

const $ = (id) => document.getElementById(id);

// The cube's faces in the program's order (box_vertex).
const faceName = (face) => phrase(`inspector.faces.${face}`);

// The value painted in full colour, doubled or halved by Wider and
// Narrower, from where each kind of value starts: for a number, an eighth,
// on which a slope of the shipped bump map shows plainly (height -
// heightTowardsLight is about 0.03 across a brick's grain and up to 0.37 on
// its edges, in data/tex1.tga at the shipped step); for a vector, one,
// which keeps a unit vector's components apart.
const startScale = (value) => (value.components === 1 ? 0.125 : 1);
const scaleLimits = [1 / 1024, 1024];

let program = null;
let pair = null;          // the pair in use
let pairIsShipped = false;
let analysis = { values: [], left: [], problem: null };
let chosen = null;        // { stage, label } of the value shown, or null for the picture
let scale = 1;            // from startScale, whenever a value is chosen
let pin = null;           // { x, y } in canvas pixels from the top left, or null
let probeReady = false;   // the probe's copy of the pair in use is built

// `line`: a phrase, or null for none.
function say(line) {
  put($('show-status'), line);
}

const valueText = (value) =>
  phrase('inspector.value', value.label, value.type, value.declaredType !== value.type ? value.declaredType : null);
const sameValue = (value, other) => other && value.stage === other.stage && value.label === other.label;

// A name the pair declares twice is told apart by its line.
function option(value, index, duplicated) {
  const element = document.createElement('option');
  element.value = String(index);
  const name = valueText(value);
  element.textContent = text(duplicated ? phrase('inspector.valueAtLine', name, value.line) : name);
  return element;
}

// "the picture", then the values by stage, fragment stage first, in the
// order the pair declares them.
function fillShowList() {
  const list = $('show');
  const picture = document.createElement('option');
  picture.value = '';
  picture.textContent = text(phrase('inspector.picture'));
  list.replaceChildren(picture);
  const count = new Map();
  for (const value of analysis.values)
    count.set(`${value.stage} ${value.label}`, (count.get(`${value.stage} ${value.label}`) ?? 0) + 1);
  for (const stage of ['frag', 'vert']) {
    const group = document.createElement('optgroup');
    group.label = program.pairFiles[stage];
    analysis.values.forEach((value, index) => {
      if (value.stage === stage)
        group.append(option(value, index, count.get(`${stage} ${value.label}`) > 1));
    });
    if (group.children.length)
      list.append(group);
  }
  const index = analysis.values.findIndex((value) => sameValue(value, chosen));
  list.value = index < 0 ? '' : String(index);
  put($('left-out'), analysis.left.length
    ? phrase('inspector.notListed',
      analysis.left.map((v) => phrase('inspector.notListedItem', v.name, program.pairFiles[v.stage], v.reason)))
    : null);
}

const rgb = (levels) => `rgb(${levels.join(', ')})`;

// The legend: how a colour on the cube reads as a value.
function showLegend(value) {
  $('legend').hidden = !value;
  if (!value)
    return;
  const ends = [-scale, scale].map((v) => (v > 0 ? '+' : '') + formatNumber(v));
  $('legend-low').textContent = ends[0];
  $('legend-high').textContent = ends[1];
  const numberBar = `linear-gradient(to right, ${rgb(paint.below)}, ${rgb([127.5, 127.5, 127.5])}, ${rgb(paint.above)})`;
  $('legend-bar').style.background = value.components === 1 ? numberBar : 'linear-gradient(to right, black, white)';
  put($('legend-what'), value.components === 1
    ? phrase('inspector.numberLegend', value.label, ends[0], ends[1])
    : phrase('inspector.vectorLegend', value.label, value.components, ends[0], ends[1]));
}

function showChosen() {
  const index = analysis.values.findIndex((value) => sameValue(value, chosen));
  if (index < 0) {
    program.showPicture();
    showLegend(null);
    describeCanvas();
    return;
  }
  const value = analysis.values[index];
  const result = program.showValue(showPair(pair, analysis, index), scale);
  showLegend(result.outcome === 'built' ? value : null);
  if (result.outcome === 'lost') {
    say(phrase('inspector.shownWhenBack', value.label));
  } else if (result.outcome !== 'built') {
    chosen = null;
    $('show').value = '';
    say(phrase('inspector.cannotShow', value.label, result.line));
  }
  describeCanvas();
}

function buildProbe() {
  probeReady = false;
  $('probe-said').replaceChildren();
  if (!pin || analysis.problem)
    return;
  const result = program.probeValues(probePair(pair, analysis), analysis.values.length);
  probeReady = result.outcome === 'built';
  if (result.outcome === 'no-floats')
    put($('probe-where'), phrase('inspector.noFloats'));
  else if (result.outcome === 'failed')
    put($('probe-where'), phrase('inspector.probeFailed', result.line));
}

// The pair in use is new (applied, or back after a lost context), or the
// context is back: its values are read again, and what is shown and probed
// follows them.
// Reading a pair takes the parser tens of milliseconds, longer than
// building it: after an Apply, the reading waits until the new pair's first
// frame is on the screen, so that Apply shows its picture as soon as it did
// without the inspector, unless the student works the inspector first. A
// pair back after a lost context (`now`) is read at once: the program has
// dropped the copies of the pair it gave up, and the value shown comes back
// with the frame.
let unread = null;

export function pairChanged(newPair, { now = false } = {}) {
  const waiting = unread !== null;
  unread = newPair;
  if (now)
    readNewPair();
  else if (!waiting)
    requestAnimationFrame(() => setTimeout(readNewPair));
}

// False when there is nothing new to read.
function readNewPair() {
  if (unread === null)
    return false;
  const same = samePair(pair, unread);
  pair = unread;
  pairIsShipped = samePair(pair, window.emboss.shipped);
  unread = null;
  analysis = same ? analysis : analysePair(pair);
  say(analysis.problem);
  const wanted = chosen;
  if (wanted && !analysis.values.some((value) => sameValue(value, wanted))) {
    chosen = null;
    say(phrase('inspector.notInPair', wanted.label));
  }
  fillShowList();
  showChosen();
  buildProbe();
  lastTaken = -1;
  return true;
}

// The choice is made in the list as it stands; a pair applied since, and
// not yet read, takes it over by name.
function choose() {
  const value = analysis.values[$('show').value];
  chosen = value ? { stage: value.stage, label: value.label } : null;
  if (value)
    scale = startScale(value);
  if (readNewPair())
    return;
  say(analysis.problem);
  showChosen();
}

function rescale(factor) {
  scale = Math.min(scaleLimits[1], Math.max(scaleLimits[0], scale * factor));
  program.setValueScale(scale);
  showLegend(analysis.values.find((value) => sameValue(value, chosen)));
}

// The probe. Its numbers are written as GLSL writes them, in either
// language.
function formatNumber(v) {
  if (Number.isNaN(v))
    return 'NaN';
  if (!Number.isFinite(v))
    return text(phrase('inspector.infinite', v > 0 ? '+' : '−'));
  return v.toFixed(4);
}

function componentText(value, v) {
  if (value.type.startsWith('b'))
    return v !== 0 ? 'true' : 'false';
  if (value.type.startsWith('i'))
    return Number.isFinite(v) ? String(Math.round(v)) : formatNumber(v);
  return formatNumber(v);
}

function pinAt(pixel) {
  readNewPair();
  pin = pixel && { x: Math.min(399, Math.max(0, Math.floor(pixel.x))), y: Math.min(399, Math.max(0, Math.floor(pixel.y))) };
  program.pinProbe(pin);
  $('probe-mark').hidden = !pin;
  if (pin) {
    $('probe-mark').style.left = `${pin.x + 0.5}px`;
    $('probe-mark').style.top = `${pin.y + 0.5}px`;
  }
  if (pin && !probeReady)
    buildProbe();
  lastTaken = -1;
  unsaid = Boolean(pin);
  showReading();
}

let lastTaken = -1;
let unsaid = false;  // the probe has moved, and its reading is not read out yet

function showReading() {
  const list = $('probe-values');
  if (!pin) {
    put($('probe-where'), phrase('inspector.probeHint'));
    list.replaceChildren();
    $('probe-said').replaceChildren();
    return;
  }
  // A new reading comes ten times a second at most: none is copied out
  // before there is one.
  if (!probeReady || program.probeReadingsTaken() === lastTaken)
    return;
  const reading = program.probeReading(analysis.values.length);
  if (!reading)
    return;
  lastTaken = reading.taken;
  const where = phrase('inspector.pixel', pin.x, pin.y);
  if (reading.face < 0) {
    put($('probe-where'), phrase('inspector.nothingThere', where));
    list.replaceChildren();
  } else {
    put($('probe-where'), phrase('inspector.onFace', where, faceName(reading.face)));
    list.replaceChildren(...analysis.values.map((value, k) => valueItem(value, reading.values[k])));
  }
  if (unsaid)
    $('probe-said').replaceChildren(...[$('probe-where'), list].map(copyWithoutId));
  unsaid = false;
}

function copyWithoutId(element) {
  const copy = element.cloneNode(true);
  copy.removeAttribute('id');
  return copy;
}

// "name (file) = value": the name and the value are code.
function valueItem(value, components) {
  const item = document.createElement('li');
  const shown = components.slice(0, value.components).map((v) => componentText(value, v));
  const code = (words) => Object.assign(document.createElement('code'), { textContent: words });
  item.append(code(value.label), ` (${program.pairFiles[value.stage]}) = `,
    code(shown.length > 1 ? `(${shown.join(', ')})` : shown[0]));
  return item;
}

function canvasPixel(event) {
  const box = event.target.getBoundingClientRect();
  return { x: (event.clientX - box.left) * 400 / box.width, y: (event.clientY - box.top) * 400 / box.height };
}

const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function moveProbe(event) {
  const step = arrows[event.key];
  if (!step)
    return;
  event.preventDefault();
  pinAt(pin ? { x: pin.x + step[0], y: pin.y + step[1] } : { x: 200, y: 200 });
}

// The tangent frames, and which faces shown are mirrored, in words.
function showFrames() {
  const on = $('frames').checked;
  program.showTangentFrames(on);
  $('frames-key').hidden = !on;
  mirroredNamed = -1;
  if (on)
    nameMirroredFaces();
}

let mirroredNamed = -1;  // the faces (a bit each) that the key names as mirrored

// The mirrored faces in view change a few times a turn: they are named
// again only then.
function nameMirroredFaces() {
  const { mirrored } = program.facesShown();
  if (mirrored === mirroredNamed)
    return;
  mirroredNamed = mirrored;
  const named = [0, 1, 2, 3, 4, 5].filter((face) => mirrored & (1 << face)).map(faceName);
  put($('frames-mirrored'), named.length ? phrase('inspector.mirrored', named) : phrase('inspector.noneMirrored'));
}

// The canvas's name: what it shows, turning or paused, at which angle.
function describeCanvas() {
  const value = analysis.values.find((v) => sameValue(v, chosen));
  const what = value ? phrase('canvas.value', value.label) : phrase('canvas.picture', pairIsShipped);
  putAttribute($('canvas'), 'aria-label', phrase('canvas.state', what, program.shownAngle(), program.isPaused()));
}

// Frames per second and the angle shown, about once a second and every
// animation frame.
const rate = { frames: 0, time: 0 };

function showFigures(now) {
  put($('angle-shown'), phrase('controls.angleShown', program.shownAngle()));
  if (now - rate.time < 1000)
    return;
  const frames = program.framesDrawn();
  const drawn = frames - rate.frames;
  put($('figures'), program.isPaused() || drawn === 0
    ? phrase('inspector.paused')
    : phrase('inspector.rate', drawn * 1000 / (now - rate.time), (now - rate.time) / drawn));
  rate.frames = frames;
  rate.time = now;
  describeCanvas();
}

// What a switch of language must make again: the lists built here, and
// the reading read out (the lines are put, and follow by themselves).
function speakAgain() {
  fillShowList();
  lastTaken = -1;
  unsaid = Boolean(pin);
  showReading();
}

// The next frame asked for first: whatever this one throws, the figures
// and the probe go on.
function everyAnimationFrame(now) {
  requestAnimationFrame(everyAnimationFrame);
  showFigures(now);
  if (pin)
    showReading();
  if ($('frames').checked)
    nameMirroredFaces();
}

export function startInspector(labProgram, pairInUse) {
  program = labProgram;
  $('show').addEventListener('change', choose);
  $('narrower').addEventListener('click', () => rescale(0.5));
  $('wider').addEventListener('click', () => rescale(2));
  $('canvas').addEventListener('click', (event) => pinAt(canvasPixel(event)));
  $('canvas').addEventListener('keydown', moveProbe);
  $('unpin').addEventListener('click', () => pinAt(null));
  $('frames').addEventListener('change', showFrames);
  $('legend-nan-swatch').style.background = rgb(paint.notANumber);
  onSwitch(speakAgain);
  pairChanged(pairInUse);
  readNewPair();
  showReading();
  $('inspector').hidden = false;
  requestAnimationFrame(everyAnimationFrame);
}
