// The lab beside the cube: the shader pair in two editors, Apply, Reset,
// Download and a link, the two images, and the teacher's controls. It works
// through window.emboss (page.js), loaded once the program runs. Every text
// that comes from the student, the driver or a file name is set as text,
// never as markup; the lab's own words are phrases (phrase.js), shown in
// the page's language.
import { createEditor } from './editors.js';
import { applyExperiment, experimentAddress, experiments } from './experiments.js';
import { pairChanged, startInspector } from './inspector.js';
import { maxStageBytes, pageAddress, sizeText } from './saved.js';
import { phrase, put } from './words.js';

const lab = window.emboss;
const program = lab.program;
const $ = (id) => document.getElementById(id);

// An image larger than 2048 x 2048 pixels of 32 bits (16 MB), with room for
// its header, is refused before it is read.
const maxImageBytes = 16 * 1024 * 1024 + 1024;

// `line`: a phrase, or a text of the program's or the browser's own. Said
// again even when it is the line shown, so that a screen reader hears the
// second failed Apply too.
function say(line) {
  $('status').textContent = '';
  put($('status'), line);
}

function showReport(lines) {
  $('report').textContent = lines.join('\n');
}

// A driver's log line that names a line of the file: "ERROR: 0:12: ..." in
// the browsers' words, "0:12(5): error: ..." in Mesa's.
function marksIn(lines) {
  const marks = [];
  for (const text of lines) {
    const found = /\b\d+:(\d+)(?:\(\d+\))?:/.exec(text);
    if (found)
      marks.push({ line: Number(found[1]), message: text, severity: /warning/i.test(text) ? 'warning' : 'error' });
  }
  return marks;
}

// The two editors by stage, 'vert' and 'frag'; on window.emboss too, for
// the browser tests.
const editors = {};
lab.editors = editors;

function currentPair() {
  return { vert: editors.vert.text(), frag: editors.frag.text() };
}

function present(result) {
  editors.vert.mark([]);
  editors.frag.mark([]);
  showReport(result.outcome === 'failed' ? result.lines : []);
  if (result.outcome === 'built') {
    say(phrase('lab.applied'));
  } else if (result.outcome === 'failed') {
    if (result.stage)
      editors[result.stage].mark(marksIn(result.lines.slice(1)));
    say(phrase('lab.didNotBuild'));
  } else if (result.outcome === 'refused') {
    say(result.lines[0]);
  } else {
    say(phrase('lab.appliedWhenBack'));
  }
}

function apply() {
  present(lab.applyPair(currentPair()));
}

let keepTimer = 0;
function keepSoon() {
  clearTimeout(keepTimer);
  keepTimer = setTimeout(() => {
    if (!lab.keepEditors(currentPair()))
      say(phrase('lab.keepsNothing'));
  }, 300);
}

function createEditors() {
  for (const stage of ['vert', 'frag']) {
    editors[stage] = createEditor({
      parent: $(`editor-${stage}`),
      name: program.pairFiles[stage],
      text: lab.start.editors[stage],
      maxLength: maxStageBytes,
      onApply: apply,
      onChange: keepSoon,
      onRefused: say,
    });
  }
}

function offerDownloads() {
  for (const stage of ['vert', 'frag']) {
    const link = $(`download-${stage}`);
    link.addEventListener('click', () => {
      const url = URL.createObjectURL(new Blob([editors[stage].text()], { type: 'text/plain' }));
      link.href = url;
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    });
  }
}

function showLink(address) {
  $('link').value = address ?? '';
}

async function copyLink() {
  if (!lab.link) {
    say(lab.linkProblem ?? phrase('lab.shippedHasNoLink'));
    return;
  }
  try {
    await navigator.clipboard.writeText(lab.link);
    say(phrase('lab.linkCopied'));
  } catch {
    $('link').select();
    say(phrase('lab.linkSelected'));
  }
}

async function applyImageFile(unit, file) {
  const name = program.imageFiles[unit];
  if (file.size > maxImageBytes) {
    say(phrase('lab.imageTooLarge', file.name, sizeText(file.size), sizeText(maxImageBytes - 1024), name));
    return;
  }
  const result = lab.applyImage(unit, new Uint8Array(await file.arrayBuffer()));
  showReport(result.lines);
  say(phrase(result.accepted ? 'lab.imageApplied' : 'lab.imageRefused', file.name, name));
}

function takeImages() {
  program.imageFiles.forEach((name, unit) => {
    const input = $(`image-tex${unit}`);
    input.addEventListener('change', () => input.files[0] && applyImageFile(unit, input.files[0]));
    const zone = $(`drop-tex${unit}`);
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      const file = event.dataTransfer.files[0];
      if (file)
        applyImageFile(unit, file);
    });
  });
}

function showPaused() {
  const paused = program.isPaused();
  put($('pause'), phrase(paused ? 'controls.goOn' : 'controls.pause'));
  const angle = program.shownAngle();
  put($('angle-shown'), phrase('controls.angleShown', angle));
  if (paused)
    $('angle').value = String(angle);
}

function teacherControls() {
  $('pause').addEventListener('click', () => {
    (program.isPaused() ? program.goOn : program.pause)();
    showPaused();
  });
  $('step').addEventListener('click', () => {
    program.stepFrame();
    showPaused();
  });
  $('angle').addEventListener('input', () => {
    program.drawAt(Number($('angle').value));
    showPaused();
  });
}

// The repository's address, from the build or, on GitHub Pages
// (https://OWNER.github.io/REPOSITORY/), from the page's own.
function sourceAddress() {
  const built = document.querySelector('meta[name="source"]').content;
  if (/^https:\/\//.test(built))
    return built;
  const pages = /^([^.]+)\.github\.io$/.exec(location.hostname);
  const repository = location.pathname.split('/')[1];
  return pages && repository ? `https://github.com/${pages[1]}/${repository}` : null;
}

function linkToSource() {
  const source = sourceAddress();
  if (!source)
    return;
  $('download-link').href = `${source}#download`;
  $('source-link').href = source;
  document.querySelector('.links').hidden = false;
}

function listen() {
  lab.events.addEventListener('paused', showPaused);
  lab.events.addEventListener('applied', (event) => present(event.detail));
  lab.events.addEventListener('link', (event) => showLink(event.detail));
  lab.events.addEventListener('pair-in-use', (event) =>
    pairChanged(program.pairInUse(), { now: event.detail === 'restored' }));
  lab.events.addEventListener('restored', () => pairChanged(program.pairInUse(), { now: true }));
  lab.events.addEventListener('restored-last-drawn', () => say(phrase('lab.lostBeforeFrame')));
}

// The experiments, one button each; the text of the one made last, with
// its link.
function showExperiment(number) {
  const { key } = experiments[number - 1];
  put($('experiment-title'), phrase('experiments.shown', number, phrase(`experiments.${key}.title`)));
  put($('experiment-look'), phrase(`experiments.${key}.look`));
  $('experiment-link').href = experimentAddress(pageAddress(), number);
  $('experiment-shown').hidden = false;
}

// Makes experiment `number`'s change in the editors and applies it, unless
// it no longer applies; at start-up, the pair a link named is in use
// already.
function runExperiment(number, { applied = false } = {}) {
  const made = applyExperiment(number, currentPair(), lab.shipped);
  if (made.problem) {
    say(made.problem);
    return;
  }
  editors.vert.showEdit(made.pair.vert);
  editors.frag.showEdit(made.pair.frag);
  showExperiment(number);
  if (!applied)
    apply();
}

function offerExperiments() {
  $('experiment-list').replaceChildren(...experiments.map(({ key }, i) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = `experiment-${i + 1}`;
    put(button, phrase(`experiments.${key}.title`));
    button.addEventListener('click', () => runExperiment(i + 1));
    const item = document.createElement('li');
    item.append(button);
    return item;
  }));
}

function start() {
  createEditors();
  offerDownloads();
  $('apply').addEventListener('click', apply);
  $('reset').addEventListener('click', () => {
    editors.vert.setText(lab.shipped.vert);
    editors.frag.setText(lab.shipped.frag);
    $('image-tex0').value = '';
    $('image-tex1').value = '';
    $('experiment-shown').hidden = true;
    present(lab.reset());
  });
  $('copy-link').addEventListener('click', copyLink);
  takeImages();
  teacherControls();
  linkToSource();
  offerExperiments();
  listen();
  showLink(lab.link);
  if (lab.start.report)
    present(lab.start.report);
  if (lab.start.notice)
    say(lab.start.notice);
  $('lab').hidden = false;
  $('controls').hidden = false;
  // Once the lab is laid out, so that the editor can scroll to the change.
  if (lab.start.experiment)
    runExperiment(lab.start.experiment, { applied: true });
  startInspector(program, program.pairInUse());
  showPaused();
}

start();
