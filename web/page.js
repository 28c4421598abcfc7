// The page around the program: the canvas it draws into, its printed lines
// shown on the page and in the console, and its four run-time files fetched
// from beside the page into its working folder before it starts. A file
// that cannot be fetched is left out, and the program then fails at
// start-up with its own message, as the desktop viewer does when the file
// is missing from its folder.
//
// Once the program has drawn its first frame, the lab (lab.js, loaded then,
// so that the first frame never waits for the editors) changes the pair and the images
// through window.emboss below, which keeps the pair in use in the browser's
// storage and in the page's address. A pair kept there or arriving in a
// link is applied as soon as the program has started, as if Apply had been
// pressed: only the program's own start-up, with the shipped files, can end
// it. So is an experiment a link names (experiments.js), and its text is
// shown once the lab is there.
//
// The page's words are in the language language.js chooses, set before
// anything else is shown.

import { applyExperiment, experimentAddress, experimentFromAddress, experimentGiving } from './experiments.js';
import * as language from './language.js';
import { phrase } from './phrase.js';
import * as program from './program.js';
import * as saved from './saved.js';

language.startLanguage();

const output = document.getElementById('output');

function show(line) {
  output.textContent += line + '\n';
}

const events = new EventTarget();
const tell = (type, detail) => events.dispatchEvent(new CustomEvent(type, { detail }));

// What the lab needs; filled in as the page starts.
const lab = {
  events,
  shipped: { vert: '', frag: '', images: [null, null] },
  // The editors' first texts, the report of the start-up's Apply of a kept
  // or linked pair, a line about a link that could not be used, and the
  // experiment a link named.
  start: { editors: null, report: null, notice: null, experiment: 0 },
  link: null,
  linkProblem: null,
  language,
};
window.emboss = lab;

const kept = { editors: null, inUse: null };
let pendingPair = null;  // applied while the context was gone

const isShipped = (pair) => saved.samePair(pair, lab.shipped);

async function fetchRuntimeFiles() {
  const names = [program.pairFiles.vert, program.pairFiles.frag, ...program.imageFiles];
  const files = await Promise.all(names.map(async (name) => {
    const response = await fetch(name).catch(() => null);
    return response && response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  }));
  names.forEach((name, i) => files[i] && Module.FS.writeFile(name, files[i]));
  const text = (bytes) => (bytes ? new TextDecoder().decode(bytes) : '');
  lab.shipped = { vert: text(files[0]), frag: text(files[1]), images: files.slice(2) };
}

// What the page's address asks for: { pair } for a pair's link or an
// experiment's (made from the shipped pair; `experiment` its number), {}
// for nothing, { problem } for a pair's link that cannot be used (the
// shipped pair is shown instead), { notice } for an experiment the page
// does not have (the page opens as it would without the link).
async function linked() {
  const experiment = experimentFromAddress(location.hash);
  if (experiment.problem)
    return { notice: experiment.problem };
  if (!experiment.number)
    return saved.pairFromAddress(location.hash);
  return { ...applyExperiment(experiment.number, lab.shipped, lab.shipped), experiment: experiment.number };
}

// The pair to start with: a link's, else the one kept from the last visit.
// A link that cannot be used says so in one line. An experiment's editors
// start from the shipped pair, and the lab makes its change there, as an
// edit the student can undo.
async function choosePair() {
  const link = await linked();
  const stored = link.problem ? { editors: null, inUse: null } : saved.loadStored();
  const shipped = { vert: lab.shipped.vert, frag: lab.shipped.frag };
  if (link.problem || link.notice)
    history.replaceState(null, '', saved.pageAddress());
  lab.start.notice = link.problem ?? link.notice ?? null;
  lab.start.experiment = link.experiment ?? 0;
  kept.inUse = link.pair ? (isShipped(link.pair) ? null : link.pair) : stored.inUse;
  kept.editors = link.pair ?? stored.editors;
  lab.start.editors = link.experiment ? shipped : kept.editors ?? kept.inUse ?? shipped;
}

function keep() {
  return saved.store(kept);
}

// The pair in use in the page's address, for a link: an experiment's by
// its number; the shipped pair needs none.
async function showInAddress(pair) {
  const shipped = isShipped(pair);
  const experiment = experimentGiving(pair, lab.shipped);
  const address = experiment
    ? experimentAddress(saved.pageAddress(), experiment)
    : await saved.addressWith(shipped ? null : pair);
  history.replaceState(null, '', address ?? saved.pageAddress());
  lab.link = shipped ? null : address;
  lab.linkProblem = !shipped && !address ? phrase('lab.tooLargeForLink') : null;
  tell('link', lab.link);
}

// The editors' texts, kept as they are typed.
lab.keepEditors = (pair) => {
  kept.editors = pair;
  return keep();
};

// Applies `pair`: { outcome, lines }, outcome 'built', 'failed', 'refused'
// (too large to try) or 'lost' (applied once the context is back).
lab.applyPair = (pair) => {
  for (const stage of ['vert', 'frag']) {
    const refusal = saved.stageRefusal(program.pairFiles[stage], pair[stage]);
    if (refusal)
      return { outcome: 'refused', lines: [refusal] };
  }
  const result = program.applyPair(pair);
  pendingPair = result.outcome === 'lost' ? pair : null;
  if (result.outcome === 'built') {
    kept.inUse = isShipped(pair) ? null : pair;
    keep();
    showInAddress(pair);
    tell('pair-in-use', 'applied');
  }
  return result;
};

// Applies the bytes of image `unit` (0: tex0.tga, 1: tex1.tga).
lab.applyImage = (unit, bytes) => program.applyImage(unit, bytes);

// The shipped pair and images back in use, and nothing kept.
lab.reset = () => {
  const result = lab.applyPair({ vert: lab.shipped.vert, frag: lab.shipped.frag });
  lab.shipped.images.forEach((bytes, unit) => program.applyImage(unit, bytes));
  kept.editors = null;
  keep();
  return result;
};

lab.program = program;

// Esc typed on the page itself, with nothing focused or the canvas, stops
// the animation; a key typed in an editor, a button, the slider or a link
// is theirs.
addEventListener('keydown', (event) => {
  const onPage = [document.body, document.documentElement, Module.canvas].includes(event.target);
  if (event.key === 'Escape' && onPage && Module.calledRun)
    Module._webEscape();
});

function onProgramEvent(what) {
  if (what === 'restored-last-drawn') {
    const pair = program.pairInUse();
    kept.inUse = isShipped(pair) ? null : pair;
    keep();
    showInAddress(pair);
    tell('pair-in-use', 'restored');
  }
  if (what.startsWith('restored') && pendingPair)
    tell('applied', lab.applyPair(pendingPair));
  tell(what);
}

// The lab once the first frame is on the screen, which it is when the
// browser asks for the second (or Esc came first): a browser may otherwise
// build the editors before it shows the first (WebKit did, 0.2 to 0.3 s of
// them, when the lab came as soon as the program ran).
function loadLabAfterFirstFrame() {
  if (Module._webFramesDrawn() < 2 && !Module._webPaused()) {
    requestAnimationFrame(loadLabAfterFirstFrame);
    return;
  }
  const script = document.createElement('script');
  script.src = 'lab.js';
  document.head.append(script);
}

window.Module = {
  canvas: document.getElementById('canvas'),
  print(line) {
    program.printLine(line, show);
    console.log(line);
  },
  printErr(line) {
    program.printLine(line, show);
    console.error(line);
  },
  // Only a failed start-up ends the program (exit(1), as on the desktop);
  // its status goes on the page for whoever reads it, person or test.
  quit(status, toThrow) {
    document.body.dataset.exitStatus = String(status);
    console.error(`emboss-cube: start-up failed, status ${status}`);
    throw toThrow;
  },
  onProgramEvent,
  preRun: [() => {
    Module.FS.mkdir('lab');
    Module.addRunDependency('runtime files');
    fetchRuntimeFiles().then(choosePair).then(() => Module.removeRunDependency('runtime files'));
  }],
  postRun: [() => {
    if (kept.inUse && !isShipped(kept.inUse))
      lab.start.report = lab.applyPair(kept.inUse);
    requestAnimationFrame(loadLabAfterFirstFrame);
  }],
};
