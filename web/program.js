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
