// The page's calls into the program (main.cpp's exported functions) and the
// files they work on in the program's virtual file system. A change goes
// into lab/ first; the program takes it into the working folder, where the
// files in use are, only if it builds or reads.

export const pairFiles = { vert: 'emboss_mapping.vert', frag: 'emboss_mapping.frag' };
export const imageFiles = ['tex0.tga', 'tex1.tga'];

const printed = { lines: null };

// Where the program's printed lines go: the page's output, or, while a
// change is applied, the report of that change.
export function printLine(line, show) {
  if (printed.lines)
    printed.lines.push(line);
  else
    show(line);
}

function collectPrinted(call) {
  printed.lines = [];
  try {
    const result = call();
    return { result, lines: printed.lines };
  } finally {
    printed.lines = null;
  }
}

// { outcome: 'built' | 'failed' | 'lost', lines, stage }: the desktop's
// report of a failure in `lines`, and the stage at fault ('vert', 'frag',
// or null when the link failed); 'lost' when the context went meanwhile,
// which says nothing about the pair.
export function applyPair(pair) {
  for (const stage of ['vert', 'frag'])
    Module.FS.writeFile(`lab/${pairFiles[stage]}`, pair[stage]);
  const { result, lines } = collectPrinted(() => Module._webApplyPair());
  if (result <= 0)
    return { outcome: result === 0 ? 'built' : 'lost', lines };
  return { outcome: 'failed', lines, stage: { 1: 'vert', 2: 'frag', 3: null }[result] };
}

// { accepted, lines }: what the desktop's reader made of `bytes` as image
// `unit` (0: tex0.tga, 1: tex1.tga); refused, the image before stays.
export function applyImage(unit, bytes) {
  Module.FS.writeFile(`lab/${imageFiles[unit]}`, bytes);
  const { result, lines } = collectPrinted(() => Module._webApplyImage(unit));
  return { accepted: result === 1, lines };
}

export function pairInUse() {
  const read = (name) => Module.FS.readFile(name, { encoding: 'utf8' });
  return { vert: read(pairFiles.vert), frag: read(pairFiles.frag) };
}

export const isPaused = () => Module._webPaused() === 1;
export const pause = () => Module._webPause();
export const goOn = () => Module._webGoOn();
export const stepFrame = () => Module._webStepFrame();
export const drawAt = (degrees) => Module._webDrawFrameAt(degrees);
export const shownAngle = () => Module._webShownAngle();

// The inspector's copies of the pair in use (pair-values.js writes them),
// in lab/ beside the candidates; the program builds them from there, and
// again from there after a lost context.
function writeCopy(kind, copy) {
  for (const stage of ['vert', 'frag'])
    Module.FS.writeFile(`lab/${kind}.${stage}`, copy[stage]);
}

// What building a copy came to: { outcome: 'built' | 'failed' | 'lost' |
// 'no-floats', line }, `line` the driver's first line about a copy that
// failed. The copies' failures are the page's, never the student's: nothing
// is printed.
function copyOutcome(result) {
  const outcome = result === 0 ? 'built' : result === -1 ? 'lost' : result === -2 ? 'no-floats' : 'failed';
  return { outcome, line: outcome === 'failed' ? Module.UTF8ToString(Module._webInspectorFailure()) : '' };
}

// Paints the value that `copy` computes in place of the picture, a value
// of `scale` at full brightness.
export function showValue(copy, scale) {
  writeCopy('show', copy);
  return copyOutcome(Module._webShowValue(scale));
}

export const showPicture = () => Module._webShowPicture();
export const setValueScale = (scale) => Module._webSetValueScale(scale);

// Builds the probe's copy, which computes `count` values.
export function probeValues(copy, count) {
  writeCopy('probe', copy);
  return copyOutcome(Module._webProbeValues(count));
}

// Pins the probe at canvas pixel (x, y) from the top left; null unpins it.
export const pinProbe = (pixel) => (pixel ? Module._webPinProbe(pixel.x, pixel.y) : Module._webPinProbe(-1, -1));

// The newest reading at the pinned pixel: { taken, face, values }, face -1
// where nothing of the cube is drawn, values `count` arrays of four floats;
// null before the first.
export function probeReading(count) {
  const at = Module._webProbeReadings();
  if (!at)
    return null;
  const floats = Module.HEAPF32.slice(at / 4 + 4, at / 4 + 4 + 4 * count);
  const values = Array.from({ length: count }, (_, k) => Array.from(floats.subarray(4 * k, 4 * k + 4)));
  return { taken: Module._webProbeReadingsTaken(), face: Module._webProbeFace(), values };
}

export const probeReadingsTaken = () => Module._webProbeReadingsTaken();
export const showTangentFrames = (on) => Module._webShowTangentFrames(on ? 1 : 0);
// Bit f for face f of the cube (+z, -z, +y, -y, -x, +x).
export const facesShown = () => ({ all: Module._webFacesShown(), mirrored: Module._webMirroredFacesShown() });
export const framesDrawn = () => Module._webFramesDrawn();
