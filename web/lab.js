// The lab beside the cube: the shader pair in two editors, Apply, Reset,
// Download and a link, the two images, and the teacher's controls. It works
// through window.emboss (page.js), loaded once the program runs. Every text
// that comes from the student, the driver or a file name is set as text,
// never as markup.
import { createEditor } from './editors.js';
import { pairChanged, startInspector } from './inspector.js';
import { maxStageBytes, sizeText } from './saved.js';

const lab = window.emboss;
const program = lab.program;
const $ = (id) => document.getElementById(id);

// An image larger than 2048 x 2048 pixels of 32 bits (16 MB), with room for
// its header, is refused before it is read.
const maxImageBytes = 16 * 1024 * 1024 + 1024;

function say(line) {
  $('status').textContent = line;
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
    say('Applied: the cube is drawn with this pair.');
  } else if (result.outcome === 'failed') {
    if (result.stage)
      editors[result.stage].mark(marksIn(result.lines.slice(1)));
    say('The pair did not build; the cube keeps the last pair that built.');
  } else if (result.outcome === 'refused') {
    say(result.lines[0]);
  } else {
    say('The WebGL context is gone for now; the pair is applied when it is back.');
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
      say('This browser keeps nothing for the page: edits last until the page is closed.');
  }, 300);
}

function createEditors() {
  for (const stage of ['vert', 'frag']) {
    editors[stage] = createEditor({
      parent: $(`editor-${stage}`),
      name: `emboss_mapping.${stage}`,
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
    say(lab.linkProblem ?? 'The shipped pair is in use: the page\'s own address opens it.');
    return;
  }
  try {
    await navigator.clipboard.writeText(lab.link);
    say('Link copied.');
  } catch {
    $('link').select();
    say('The link is selected: copy it with Ctrl+C (Cmd+C on a Mac).');
  }
}

async function applyImageFile(unit, file) {
  const name = program.imageFiles[unit];
  if (file.size > maxImageBytes) {
    say(`${file.name} is ${sizeText(file.size)}; the page takes an image of up to ${sizeText(maxImageBytes - 1024)}. ${name} stays as it was.`);
    return;
  }
  const result = lab.applyImage(unit, new Uint8Array(await file.arrayBuffer()));
  showReport(result.lines);
  say(result.accepted ? `${file.name} is now ${name}.` : `${file.name} was refused; ${name} stays as it was.`);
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
  $('pause').textContent = paused ? 'Go on' : 'Pause';
  const angle = program.shownAngle();
  $('angle-shown').textContent = `${angle.toFixed(2)}°`;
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
  lab.events.addEventListener('restored-last-drawn', () =>
    say('The WebGL context was lost before the new pair drew a frame; the cube is back on the pair before it.'));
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
    present(lab.reset());
  });
  $('copy-link').addEventListener('click', copyLink);
  takeImages();
  teacherControls();
  linkToSource();
  listen();
  showLink(lab.link);
  if (lab.start.report)
    present(lab.start.report);
  if (lab.start.notice)
    say(lab.start.notice);
  $('lab').hidden = false;
  $('controls').hidden = false;
  startInspector(program, program.pairInUse());
  showPaused();
}

start();
