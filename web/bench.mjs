// node web/bench.mjs [--only WHAT] [--reps R] [--seconds S] [--engines LIST]
//                    [--desktop BUILD_DIR] [--before PAGE_DIR] [--applies N]
//                    [--compare-apply PAGE_DIR] [--clicks N]
//
// Figures for the web page, of four kinds (frames, lab, inspector,
// transfer), all by default or those WHAT names (comma-separated) alone. A
// figure, not a test: nothing here passes or fails.
//
// frames: frames per second and CPU time per frame of the page in each
// browser engine the tests know (Chromium, Firefox and WebKit, or those of
// LIST, comma-separated), beside the desktop viewer on llvmpipe, in one run:
// all are measured in turn, R times each (every other repetition in reverse
// order, so that slow drift of the machine touches all alike), and the
// medians are printed with each figure's ratio to the desktop viewer's in
// the same repetition.
//
// The page is measured as a user's browser runs it, one frame per display
// refresh (60 a second in all three engines here), and with the engine's
// frame-rate limit off, as fast as the machine draws it, where the engine
// can be told so: Chromium with --disable-frame-rate-limit
// --disable-gpu-vsync, Firefox with the pref layout.frame_rate = 0 (its
// "ASAP" mode). WebKitGTK cannot: without a DRM device, as on a virtual
// display, its frames are paced by a timer fixed at 60 a second that no
// setting, feature (--features=help) or environment variable changes. Beside
// each engine's fastest run, a floor page that only clears its canvas, run
// alike.
//
// Frames are the program's own count, over S seconds after 100 frames of
// warm-up. CPU time is user plus system time, read from /proc, of every
// process this script has started and that still runs (the browser, its
// helpers and, for WebKit, the WebDriver that starts it) but Xvfb, whose time
// is given apart: the desktop's figure is the viewer's own CPU time, without
// its X server's, and Chromium runs headless with no X server at all. The
// page is in the tests' window of 600 x 600, where the lab sits below the
// canvas, out of view.
//
// The desktop figures come from bench/'s frame-bench and libframecounter
// (2100 frames, the last 2000 counted) in BUILD_DIR (default build/), on a
// virtual display of its own, as Firefox and WebKit have; that display's
// time is taken over the whole run, start-up too, per frame drawn.
//
// lab: the page with its lab (the editors, loaded once the program runs)
// beside the page as it was before the lab, in PAGE_DIR (default
// build-web-before-lab/build/page/, which bench/page-before-lab.sh builds;
// without it, the page with the lab is measured alone), each in each
// engine at its pace, in a window of 1280 x 800 CSS pixels where the lab
// sits beside the canvas, interleaved with the other parts as above. For
// each page: the times from the start of navigation to the program's first
// frame and, with the lab, to the page asking for lab.js (once the program
// runs), to lab.js arrived and to the lab shown (its section losing
// `hidden`), read in the page (performance.now()) by a small script put
// first in its <head>; frames per second and CPU time per frame over S
// seconds after the warm-up, as above. Then, in the page with the lab, N
// times each in turn, Apply of the shipped pair (window.emboss.applyPair:
// compile, link and install, which is synchronous) and of the shipped pair
// with a comment line added to each stage, new each time, as after an edit
// (so that no cache keyed by the source text has it): the time Apply took,
// and the time from Apply to the end of the browser's frame in which the
// program drew its next frame, with the new pair. With --compare-apply, a
// second built page with the lab, in its own folder, is measured alike in
// every repetition beside today's, and its Apply figures are given with
// their ratio to today's page's in the same repetition: two builds of the
// page side by side. The same server serves every page: the one before the
// lab and the one compared are handed to it file by file, as the tests hand
// a page stand-in files.
//
// inspector: the lab's inspector in each engine, in the lab's window, at
// its pace and with the frame-rate limit off where the engine can be told
// so, interleaved with the other parts. In one browser and page, S seconds
// after the warm-up, the turning cube in five views, each set as a student
// sets it, frames per second and CPU time per frame over S seconds after
// 30 frames: the picture alone; `diffuse` of emboss_mapping.frag shown
// ("Show"), and `toLight` of emboss_mapping.vert; the tangent frames drawn;
// the probe pinned at the canvas's centre, on the cube, where the program
// reads its floats back every frame and the page lists them. The picture
// is measured first and again after every other view (those in reverse
// order every other repetition), and each view's ratio is to the mean of
// the two runs of the picture around it. Then, in the page at its pace,
// the probe's answer: the time from a click dispatched on the canvas to
// the probe's region listing that pixel's values (its first line naming
// the pixel and a face, one line per value), read in the page with
// performance.now(), at N pixels on the cube (default 10), each a new one,
// while the cube turns and again while it is paused; and once, apart, the
// first click after a new pair, which builds the probe's copy of the pair
// first.
//
// transfer: the bytes of every file the published page loads (the files
// of build-web/page/, or of EMBOSS_WEB_DIR where it is set, that the page
// asks for once opened in the first engine of LIST, until its lab and
// inspector are shown), gzipped at level 9, as a server or a host that
// compresses would send them, by node's zlib and by gzip(1), file by file
// and summed, beside those of the page before the lab; the folder's other
// files, which the page never asks for, are listed apart.
//
// Needs tests/web's packages (cd tests/web && npm ci) and a built page
// (tools/build-web.sh); for the frames part, the desktop build (tools/build.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import zlib from 'node:zlib';

import { startDisplay } from '../tests/web/engines/shared.mjs';
import { hangGuards } from '../tests/web/hang-guards.mjs';
import {
  engines, openPage, pageDir, root, spinState, startServer, waitForAnimationFrames, waitForFrames, withFirstInHead,
} from '../tests/web/harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const everyKind = ['frames', 'lab', 'inspector', 'transfer'];
const wanted = option('--only', everyKind.join(',')).split(',');
const reps = Number(option('--reps', 3));
const seconds = Number(option('--seconds', 5));
const chosenEngines = option('--engines', engines.join(',')).split(',');
const desktopDir = path.resolve(option('--desktop', path.join(root, 'build')));
const beforeDir = path.resolve(option('--before', path.join(root, 'build-web-before-lab/build/page')));
const applies = Number(option('--applies', 5));
const compareOption = option('--compare-apply', null);
const compareDir = compareOption === null ? null : path.resolve(compareOption);
const clicks = Number(option('--clicks', 10));
for (const name of wanted) {
  if (!everyKind.includes(name))
    throw new Error(`--only: ${name} is none of ${everyKind.join(', ')}`);
}
for (const name of chosenEngines) {
  if (!engines.includes(name))
    throw new Error(`--engines: ${name} is none of ${engines.join(', ')}`);
}

if (compareDir && !fs.existsSync(path.join(compareDir, 'index.html')))
  throw new Error(`--compare-apply: no page in ${compareDir}`);

// The page before the lab, where it has been built.
const before = fs.existsSync(path.join(beforeDir, 'index.html')) ? beforeDir : null;
if (!before && (wanted.includes('lab') || wanted.includes('transfer'))) {
  console.log(`No page before the lab in ${beforeDir} (bench/page-before-lab.sh builds it): ` +
    'the page with the lab is measured alone.\n');
}

const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux
const desktopFrames = 2000;
const warmupFrames = 100;

const desktopName = 'desktop viewer, llvmpipe';
const engineNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };
// The launch options that lift each engine's frame-rate limit; an engine
// missing here has none.
const limitOff = {
  chromium: { args: ['--disable-frame-rate-limit', '--disable-gpu-vsync'] },
  firefox: { prefs: { 'layout.frame_rate': 0 } },
};

// The processes below `pid`, found through /proc's parent links.
function descendants(pid) {
  const parentOf = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parentOf.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone since the listing.
    }
  }
  const found = new Set([pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [child, parent] of parentOf) {
      if (found.has(parent) && !found.has(child)) {
        found.add(child);
        grew = true;
      }
    }
  }
  found.delete(pid);
  return [...found];
}

// What a process is: Chromium's --type for its children (renderer,
// gpu-process, utility, ...; Chromium rewrites their command lines into one
// string); the name Firefox gives each of its child processes ("Isolated Web
// Co", "Web Content", "RDD Process", ...: the first 15 characters, all that
// /proc keeps); otherwise the program's file name (chromium, firefox-esr,
// MiniBrowser, WebKitWebProcess, Xvfb, ...).
function processKind(pid) {
  const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  const type = args.find((arg) => arg.startsWith('--type='));
  if (type)
    return type.slice('--type='.length);
  if (args.includes('-contentproc'))
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  return path.basename(args[0]);
}

// The rasteriser's worker threads, whose share of their process is given
// apart: Mesa's llvmpipe names them llvmpipe-0, llvmpipe-1, ...; SwiftShader's
// (its scheduler's, in Chromium's GPU process) are Thread<00>, Thread<01>, ...
function rasteriser(threadName) {
  if (/^llvmpipe-\d+$/.test(threadName))
    return 'llvmpipe';
  return /^Thread<\d+>$/.test(threadName) ? 'SwiftShader' : null;
}

// User plus system CPU seconds in /proc/PID/stat or /proc/PID/task/TID/stat.
function cpuSeconds(statFile) {
  const stat = fs.readFileSync(statFile, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;  // utime, stime
}

// User plus system CPU seconds of every process this script started, by
// kind, with a process's rasteriser threads as a kind of their own
// ("gpu-process: SwiftShader").
function cpuByKind() {
  const byKind = {};
  const add = (kind, value) => { byKind[kind] = (byKind[kind] ?? 0) + value; };
  for (const pid of descendants(process.pid)) {
    try {
      const kind = processKind(pid);
      let rest = cpuSeconds(`/proc/${pid}/stat`);
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const threadKind = rasteriser(fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim());
        if (threadKind) {
          const seconds = cpuSeconds(`/proc/${pid}/task/${tid}/stat`);
          add(`${kind}: ${threadKind}`, seconds);
          rest -= seconds;
        }
      }
      add(kind, rest);
    } catch {
      // Gone since the listing.
    }
  }
  return byKind;
}

const sum = (values) => values.reduce((total, v) => total + v, 0);

// CPU milliseconds per frame by kind between two readings of cpuByKind, a
// process that started in between counted from nothing; the browser's total
// leaves Xvfb out.
function cpuPerFrame(before, after, frames) {
  const perKind = Object.fromEntries(Object.keys(after).map((kind) =>
    [kind, (after[kind] - (before[kind] ?? 0)) * 1000 / frames]));
  const { Xvfb: xvfbMs = 0, ...browser } = perKind;
  return { cpuMs: sum(Object.values(browser)), xvfbMs, perKind: browser };
}

// The floor: a page with the same 400 x 400 WebGL 2 canvas whose frame is
// only a clear; it answers the harness's frame count as the viewer does.
// What a frame costs the browser before anything is drawn.
const floorPage = `<!doctype html><title>floor</title><link rel="icon" href="data:,">
<canvas width="400" height="400"></canvas><script>
const gl = document.querySelector('canvas').getContext('webgl2', { antialias: false, alpha: false });
let frames = 0;
var Module = { calledRun: true, ccall: (name) => name === 'webFramesDrawn' ? frames : 0 };
requestAnimationFrame(function frame() {
  gl.clearColor(1, 1, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  ++frames;
  requestAnimationFrame(frame);
});
</script>`;

// Frames per second and CPU time per frame of `page` over S seconds, once
// it has drawn its warm-up frames.
async function framesOf(page) {
  const cpu0 = cpuByKind(), t0 = performance.now(), first = await spinState(page);
  await sleep(seconds * 1000);
  const last = await spinState(page), t1 = performance.now(), cpu1 = cpuByKind();
  const frames = last.frames - first.frames;
  return { fps: frames / ((t1 - t0) / 1000), frames, ...cpuPerFrame(cpu0, cpu1, frames) };
}

// The page (or, with `floor`, the floor page in its place) in a browser of
// `engine` launched with `options`.
async function measurePage(server, engine, options, floor = false) {
  const browser = await engine.launchBrowser(options);
  try {
    const { page } = await openPage(browser, server.url, floor ? { 'index.html': floorPage } : {});
    await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
    return await framesOf(page);
  } finally {
    await browser.close();
  }
}

// The lab's window, in CSS pixels: wide enough for the lab to sit beside
// the canvas (the tests' 600 x 600 puts it below, out of view), as on a
// laptop's screen. How each engine's driver sets it.
const labWindow = { width: 1280, height: 800 };
const widen = {
  chromium: (native) => native.setViewportSize(labWindow),
  firefox: (native) => native.setViewport(labWindow),
  // The window's outer size: the page gets a little less height. At the
  // screen's corner, where it fits and the pointer (which gives it the
  // keyboard) stays inside it.
  webkit: (native) => native.command('POST', '/window/rect', { ...labWindow, x: 0, y: 0 }),
};

// A browser whose new pages are in the lab's window before they open the
// page.
function inLabWindow(name, browser) {
  return {
    newPage: async () => {
      const page = await browser.newPage();
      await widen[name](page.native);
      return page;
    },
    close: () => browser.close(),
  };
}

// Put first in the page's <head>: when, in ms from the start of the
// navigation, the program's first frame was drawn, the page asked for
// lab.js (which it does once the program runs), lab.js arrived and the lab
// was shown. A frame is noticed at the end of the browser's frame that drew
// it (a timer set in an animation frame runs once all of that frame's
// callbacks and its rendering are done), not in an animation frame of its
// own, which would run before the program's and see its frame one frame
// late.
const startProbe = `<script>(() => {
  const times = window.benchStart = { firstFrame: null, labAsked: null, labArrived: null, labShown: null };
  const afterFrame = (check) => requestAnimationFrame(() => setTimeout(check));
  afterFrame(function check() {
    if (typeof Module !== 'undefined' && Module.calledRun && Module.ccall('webFramesDrawn', 'number') >= 1)
      times.firstFrame = performance.now();
    else
      afterFrame(check);
  });
  new MutationObserver((records, observer) => {
    const asked = document.querySelector('script[src="lab.js"]');
    if (asked && times.labAsked === null) {
      times.labAsked = performance.now();
      asked.addEventListener('load', () => {
        const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/lab.js'));
        times.labArrived = entry ? entry.responseEnd : null;
      });
    }
    const lab = document.getElementById('lab');
    if (lab && !lab.hidden) {
      times.labShown = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'] });
})();</script>`;

function withProbe(html) {
  return withFirstInHead(html, startProbe);
}

// The files of a page's folder (not its subfolders), name to bytes.
function filesIn(dir) {
  return Object.fromEntries(fs.readdirSync(dir, { withFileTypes: true }).filter((entry) => entry.isFile())
    .map((entry) => [entry.name, fs.readFileSync(path.join(dir, entry.name))]));
}

// What the server is handed for each page: today's with the probe in its
// index.html; another page (the one before the lab, or the one compared)
// whole from its folder `dir`, with the probe, and every file of today's
// folder that it lacks missing, as a server over its own folder would have
// it.
function standInsWithLab() {
  return { 'index.html': withProbe(fs.readFileSync(path.join(pageDir, 'index.html'))) };
}
function standInsOf(dir) {
  const files = filesIn(dir);
  const missing = Object.keys(filesIn(pageDir)).filter((name) => !(name in files));
  return {
    ...Object.fromEntries(missing.map((name) => [name, null])),
    ...files,
    'index.html': withProbe(files['index.html']),
  };
}

// One Apply in the page, of the shipped pair or, for n > 0, of the shipped
// pair with a comment line new to each stage: { applyMs, drawnMs }, the
// second to the end of the browser's frame in which the program drew its
// next frame.
async function applyOnce(n) {
  const frames = () => Module.ccall('webFramesDrawn', 'number');
  const added = n > 0 ? `\n// Apply ${n} at ${performance.now()}\n` : '';
  const pair = { vert: window.emboss.shipped.vert + added, frag: window.emboss.shipped.frag + added };
  const drawn = frames();
  const t0 = performance.now();
  const result = window.emboss.applyPair(pair);
  const t1 = performance.now();
  if (result.outcome !== 'built')
    throw new Error(`Apply: ${result.outcome}: ${result.lines.join(' / ')}`);
  const t2 = await new Promise((resolve) => {
    const afterFrame = (check) => requestAnimationFrame(() => setTimeout(check));
    afterFrame(function check() {
      if (frames() > drawn)
        resolve(performance.now());
      else
        afterFrame(check);
    });
  });
  return { applyMs: t1 - t0, drawnMs: t2 - t0 };
}

// Where the lab sits in the window, and what the page fetched.
function layout() {
  const box = (id) => document.getElementById(id)?.getBoundingClientRect();
  const canvas = box('canvas'), lab = box('lab'), vert = box('editor-vert');
  const names = [location.pathname, ...performance.getEntriesByType('resource').map((entry) => entry.name)]
    .map((name) => new URL(name, location.href).pathname.split('/').pop() || 'index.html');
  return {
    width: innerWidth,
    height: innerHeight,
    labBeside: lab ? lab.left >= canvas.right && lab.top < canvas.bottom : null,
    editorInView: vert ? vert.top < innerHeight : null,
    fetched: [...new Set(names)],
  };
}

// The pages the lab part opens: today's, with the lab; the one before the
// lab; the one --compare-apply names, with a lab of its own. Each: its
// files for the server, and whether it has a lab to wait for and Apply in.
const labPages = {
  withLab: { files: standInsWithLab, hasLab: true },
  beforeLab: { files: () => standInsOf(before), hasLab: false },
  compared: { files: () => standInsOf(compareDir), hasLab: true },
};

// The lab part's page `which` (a key of labPages), in the lab's window of a
// browser of engine `name` at its pace: start, frames and, with the lab,
// Applies.
async function measureLabPage(server, name, which) {
  const { files, hasLab } = labPages[which];
  const engine = await import(`../tests/web/engines/${name}.mjs`);
  const browser = inLabWindow(name, await engine.launchBrowser({}));
  try {
    const { page } = await openPage(browser, server.url, files());
    await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
    if (hasLab)
      await page.waitForFunction(() => !document.getElementById('lab').hidden, null, { guard: hangGuards.firstFrames });
    const start = await page.evaluate(() => window.benchStart);
    const view = await page.evaluate(layout);
    const result = { ...start, view, ...(await framesOf(page)) };
    if (hasLab) {
      const shipped = [], changed = [];
      for (let i = 1; i <= applies; ++i) {
        shipped.push(await page.evaluate(applyOnce, 0));
        changed.push(await page.evaluate(applyOnce, i));
      }
      await page.evaluate(applyOnce, 0);
      const medians = (list) => ({ applyMs: median(list.map((r) => r.applyMs)), drawnMs: median(list.map((r) => r.drawnMs)) });
      Object.assign(result, { shipped: medians(shipped), changed: medians(changed), applyRuns: { shipped, changed } });
    }
    return result;
  } finally {
    await browser.close();
  }
}

// The inspector's views, each set from the picture with nothing shown,
// pinned or drawn over it: `show`, the value chosen in "Show" (its name
// and its stage's group); `frames`, "Tangent frames" checked; `pin`, the
// probe pinned by a click at that canvas pixel: the centre, which the cube
// covers at every angle.
const inspectorViews = [
  { key: 'picture', name: 'the picture' },
  { key: 'diffuse', name: 'diffuse (frag) shown', show: { label: 'diffuse', group: 'emboss_mapping.frag' } },
  { key: 'toLight', name: 'toLight (vert) shown', show: { label: 'toLight', group: 'emboss_mapping.vert' } },
  { key: 'frames', name: 'tangent frames', frames: true },
  { key: 'probe', name: 'probe pinned', pin: { x: 200, y: 200 } },
];
// Frames drawn in a new view before its count starts: its copy of the pair
// compiled by the driver and in use.
const viewWarmupFrames = 30;

const inspectorShown = () => typeof Module !== 'undefined' && Module.calledRun &&
  !document.getElementById('inspector').hidden;

// In the page: `view` set through the inspector's controls, as a student
// sets it.
function setView(view) {
  const show = document.getElementById('show');
  const option = view.show ? [...show.options].find((o) => o.textContent.startsWith(`${view.show.label} (`) &&
    o.parentElement.label === view.show.group) : show.options[0];
  if (!option)
    throw new Error(`"Show" has no ${view.show.label} in ${view.show.group}`);
  if (show.value !== option.value) {
    show.value = option.value;
    show.dispatchEvent(new Event('change'));
  }
  const frames = document.getElementById('frames');
  if (frames.checked !== Boolean(view.frames))
    frames.click();
  document.getElementById('unpin').click();
  if (view.pin) {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new MouseEvent('click',
      { bubbles: true, clientX: box.left + view.pin.x + 0.5, clientY: box.top + view.pin.y + 0.5 }));
  }
}

// In the page: what the inspector says it shows, and the probe's count of
// readings.
function viewShown() {
  return {
    legend: !document.getElementById('legend').hidden,
    frames: !document.getElementById('frames-key').hidden,
    listed: document.querySelectorAll('#probe li').length,
    status: document.getElementById('show-status').textContent,
    where: document.querySelector('#probe p').textContent,
    taken: Module._webProbeReadingsTaken(),
  };
}

// In the page: one probe's answer. A click at canvas pixel (x, y), on the
// cube, to the probe's region listing that pixel's values: its first line
// names the pixel and a face, and it has a line for every value "Show"
// lists. Watched for as the page changes the region, or found done when the
// click's handler returns (as when the cube is paused, and the click draws
// and reads a frame at once). `frames`: the program's frames drawn in
// between.
function probeAnswer({ x, y }) {
  const region = document.getElementById('probe');
  const where = region.querySelector('p');
  const values = document.getElementById('show').options.length - 1;
  const canvas = document.getElementById('canvas');
  const box = canvas.getBoundingClientRect();
  const expected = `Pixel (${x}, ${y}), on the `;
  const listed = () => where.textContent.startsWith(expected) && region.querySelectorAll('li').length === values;
  const frames = () => Module._webFramesDrawn();
  const drawn = frames();
  const t0 = performance.now();
  canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + x + 0.5, clientY: box.top + y + 0.5 }));
  const answer = () => ({ ms: performance.now() - t0, frames: frames() - drawn, where: where.textContent });
  if (listed())
    return answer();
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (listed()) {
        const done = answer();
        observer.disconnect();
        resolve(done);
      }
    });
    observer.observe(region, { subtree: true, childList: true, characterData: true });
  });
}

// N pixels within 60 of the canvas's centre, which the cube covers at every
// angle (its inscribed sphere shows about 96 pixels across from the centre),
// each away from the one before, so that every click names a new pixel.
function answerPixels(count, turn) {
  return Array.from({ length: count }, (_, i) => {
    const angle = 2.39996 * i + turn, radius = 15 + 45 * ((i * 7) % count) / count;
    return { x: Math.round(200 + radius * Math.cos(angle)), y: Math.round(200 + radius * Math.sin(angle)) };
  });
}

// The probe's answers in `page`: the first click after a new pair (the
// shipped pair applied again with the probe unpinned, which drops the
// probe's copy), then N clicks while the cube turns and N while it is
// paused, a few animation frames apart.
async function probeAnswers(page) {
  await page.evaluate(setView, inspectorViews[0]);
  await page.evaluate(() => {
    document.getElementById('unpin').click();
    const result = window.emboss.applyPair({ vert: window.emboss.shipped.vert, frag: window.emboss.shipped.frag });
    if (result.outcome !== 'built')
      throw new Error(`Apply: ${result.outcome}`);
  });
  await waitForAnimationFrames(page, 10);
  const firstClick = await page.evaluate(probeAnswer, { x: 210, y: 190 });
  const answers = {};
  for (const [state, turn] of [['turning', 0], ['paused', 1]]) {
    if (state === 'paused') {
      await page.evaluate(() => document.getElementById('pause').click());
      if (!await page.evaluate(() => window.emboss.program.isPaused()))
        throw new Error('the cube did not pause');
    }
    answers[state] = [];
    for (const pixel of answerPixels(clicks, turn)) {
      await waitForAnimationFrames(page, 5);
      answers[state].push(await page.evaluate(probeAnswer, pixel));
    }
  }
  await page.evaluate(() => document.getElementById('pause').click());
  return { firstClick, answers };
}

// The median of several runs of one view: of each figure, and of each
// kind's CPU time.
function medianRun(runs) {
  const kinds = new Set(runs.flatMap((r) => Object.keys(r.perKind)));
  return {
    fps: median(runs.map((r) => r.fps)),
    cpuMs: median(runs.map((r) => r.cpuMs)),
    xvfbMs: median(runs.map((r) => r.xvfbMs)),
    perKind: Object.fromEntries([...kinds].map((kind) => [kind, median(runs.map((r) => r.perKind[kind] ?? 0))])),
  };
}

// The inspector in the lab's window of a browser of engine `name` launched
// with `options`, and with `answering`, the probe's answers. Every view
// but the picture is measured between two runs of the picture, and its
// ratios are to their mean, so that drift within the page (WebKit's first
// seconds after the lab is shown cost it 10-15 % more CPU a frame than the
// next, which waiting S seconds first leaves out) touches both sides
// alike; the views in repetition `rep`'s order. The picture's figures are
// the median of its runs, with the ratio of each run to the one before it
// (`again`): how far two runs of the same view differ here.
async function measureInspector(server, name, options, rep, answering) {
  const engine = await import(`../tests/web/engines/${name}.mjs`);
  const browser = inLabWindow(name, await engine.launchBrowser(options));
  try {
    const { page } = await openPage(browser, server.url);
    await page.waitForFunction(inspectorShown, null, { guard: hangGuards.labShown });
    await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
    await sleep(seconds * 1000);
    const measureView = async (view) => {
      await page.evaluate(setView, view);
      await waitForFrames(page, (await spinState(page)).frames + viewWarmupFrames, hangGuards.benchWarmUp);
      const shown = await page.evaluate(viewShown);
      if (shown.legend !== Boolean(view.show) || shown.frames !== Boolean(view.frames) ||
        (shown.listed > 0) !== Boolean(view.pin))
        throw new Error(`${view.name}: the inspector shows otherwise: ${JSON.stringify(shown)}`);
      const result = await framesOf(page);
      const readings = (await page.evaluate(viewShown)).taken - shown.taken;
      return { ...result, readingsPerFrame: readings / result.frames };
    };
    const [picture, ...others] = inspectorViews;
    const pictures = [await measureView(picture)];
    const views = {};
    for (const view of rep % 2 ? others : [...others].reverse()) {
      const run = await measureView(view);
      pictures.push(await measureView(picture));
      const [p, q] = pictures.slice(-2);
      views[view.key] = { ...run, fpsRatio: run.fps * 2 / (p.fps + q.fps), cpuRatio: run.cpuMs * 2 / (p.cpuMs + q.cpuMs) };
    }
    const again = pictures.slice(1).map((r, i) => ({ fps: r.fps / pictures[i].fps, cpuMs: r.cpuMs / pictures[i].cpuMs }));
    views.picture = { ...medianRun(pictures), fpsRatio: 1, cpuRatio: 1, runs: pictures, again };
    return { views, ...(answering ? await probeAnswers(page) : {}) };
  } finally {
    await browser.close();
  }
}

async function measureDesktop() {
  const display = await startDisplay();
  try {
    const cpu0 = cpuByKind();
    const output = execFileSync(path.join(desktopDir, 'bench/frame-bench'), [
      '--preload', path.join(desktopDir, 'bench/libframecounter.so'), '--reps', '1',
      '--frames', String(warmupFrames + desktopFrames), '--warmup', String(warmupFrames),
      `viewer=${path.join(desktopDir, 'emboss-cube')}`,
    ], { cwd: desktopDir, encoding: 'utf8', env: { ...process.env, DISPLAY: display.name } });
    const { xvfbMs } = cpuPerFrame(cpu0, cpuByKind(), warmupFrames + desktopFrames);
    // "summary viewer START x x FPS x x CPU_MS x x"
    const fields = output.split('\n').find((line) => line.startsWith('summary viewer ')).split(/\s+/);
    return { fps: Number(fields[5]), cpuMs: Number(fields[8]), xvfbMs, perKind: {} };
  } finally {
    await display.close();
  }
}

const withLabName = (name) => `${engineNames[name]}: the page with the lab`;
const beforeLabName = (name) => `${engineNames[name]}: the page before the lab`;
const comparedName = (name) => `${engineNames[name]}: the page compared`;
const inspectorName = (name, limit) => `${engineNames[name]}: the inspector, ${limit ? 'frame-rate limit off' : 'at its pace'}`;

// What one repetition measures, in order: for the frames part, each
// engine's page at its pace, with its limit off where it has one, and the
// floor page as fast as the page's fastest run, then the desktop viewer;
// for the lab part, each engine's page with the lab, before it and the one
// compared; for the inspector part, each engine's inspector at its pace
// (with the probe's answers) and with its limit off. Each entry: its name,
// its part and how to measure it in repetition `rep`.
async function measurements(server) {
  const list = [];
  if (wanted.includes('frames')) {
    for (const name of chosenEngines) {
      const engine = await import(`../tests/web/engines/${name}.mjs`);
      const fastest = limitOff[name] ?? {};
      const pace = limitOff[name] ? 'frame-rate limit off' : 'at its pace';
      const label = engineNames[name];
      const add = (entry) => list.push({ part: 'frames', ...entry });
      add({ name: `${label}: the page, at its pace`, measure: () => measurePage(server, engine, {}) });
      if (limitOff[name])
        add({ name: `${label}: the page, ${pace}`, measure: () => measurePage(server, engine, fastest) });
      add({ name: `${label}: floor page, ${pace}`, measure: () => measurePage(server, engine, fastest, true) });
    }
    list.push({ part: 'frames', name: desktopName, measure: measureDesktop });
  }
  if (wanted.includes('lab')) {
    for (const name of chosenEngines) {
      list.push({ part: 'lab', name: withLabName(name), measure: () => measureLabPage(server, name, 'withLab') });
      if (before)
        list.push({ part: 'lab', name: beforeLabName(name), measure: () => measureLabPage(server, name, 'beforeLab') });
      if (compareDir)
        list.push({ part: 'lab', name: comparedName(name), measure: () => measureLabPage(server, name, 'compared') });
    }
  }
  if (wanted.includes('inspector')) {
    for (const name of chosenEngines) {
      list.push({ part: 'inspector', name: inspectorName(name, false),
        measure: (rep) => measureInspector(server, name, {}, rep, true) });
      if (limitOff[name]) {
        list.push({ part: 'inspector', name: inspectorName(name, true),
          measure: (rep) => measureInspector(server, name, limitOff[name], rep, false) });
      }
    }
  }
  return list;
}

const median = (values) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];

const byCpu = (perKind) => Object.entries(perKind).filter(([, ms]) => ms >= 0.005).sort(([, p], [, q]) => q - p)
  .map(([kind, ms]) => `${kind} ${ms.toFixed(2)}`).join(', ');

const ms = (value) => (value === null || value === undefined || Number.isNaN(value) ? '–' : value.toFixed(0));
const fixed = (value, digits) => (value === undefined || Number.isNaN(value) ? '–' : value.toFixed(digits));

function printRepetition(rep, results, partOf) {
  console.log(`repetition ${rep}:`);
  for (const [name, list] of results) {
    const r = list[list.length - 1];
    if (partOf.get(name) === 'inspector') {
      printInspectorRepetition(name, r);
      continue;
    }
    const split = Object.keys(r.perKind).length > 0 ? `; ${byCpu(r.perKind)}` : '';
    if (partOf.get(name) === 'frames') {
      console.log(`  ${name}: ${r.fps.toFixed(1)} frames/s (${r.fpsRatio.toFixed(3)} x desktop), ` +
        `${r.cpuMs.toFixed(2)} CPU ms/frame (${r.cpuRatio.toFixed(2)} x)${split}; Xvfb ${r.xvfbMs.toFixed(2)}`);
      continue;
    }
    const shown = r.labShown !== null ? `, lab.js asked for ${ms(r.labAsked)} ms, arrived ${ms(r.labArrived)} ms, ` +
      `lab shown ${ms(r.labShown)} ms` : '';
    console.log(`  ${name}: first frame ${ms(r.firstFrame)} ms${shown} from navigation; ` +
      `${r.fps.toFixed(1)} frames/s, ${r.cpuMs.toFixed(2)} CPU ms/frame${split}; Xvfb ${r.xvfbMs.toFixed(2)}`);
    if (r.applyRuns) {
      const runs = (list) => list.map((a) => `${a.applyMs.toFixed(1)}/${a.drawnMs.toFixed(0)}`).join(' ');
      console.log(`    Apply/drawn, ms: shipped pair ${runs(r.applyRuns.shipped)}; a comment added ${runs(r.applyRuns.changed)}`);
    }
  }
}

// One repetition of the inspector in one browser: each view, its ratios to
// the picture and where its CPU time went; the probe's answers, ms and the
// program's frames in between.
function printInspectorRepetition(name, r) {
  console.log(`  ${name}:`);
  const picture = r.views.picture;
  const runs = (key, digits) => picture.runs.map((p) => p[key].toFixed(digits)).join(' ');
  console.log(`    the picture, each run: ${runs('fps', 1)} frames/s, ${runs('cpuMs', 2)} CPU ms/frame; ` +
    `median ${picture.fps.toFixed(1)} and ${picture.cpuMs.toFixed(2)}; ${byCpu(picture.perKind)}; Xvfb ${picture.xvfbMs.toFixed(2)}`);
  for (const view of inspectorViews.slice(1)) {
    const v = r.views[view.key];
    const readings = view.pin ? `, ${v.readingsPerFrame.toFixed(2)} probe readings a frame` : '';
    console.log(`    ${view.name}: ${v.fps.toFixed(1)} frames/s (${v.fpsRatio.toFixed(3)} x the picture around it), ` +
      `${v.cpuMs.toFixed(2)} CPU ms/frame (${v.cpuRatio.toFixed(3)} x)${readings}; ` +
      `${byCpu(v.perKind)}; Xvfb ${v.xvfbMs.toFixed(2)}`);
  }
  if (r.answers) {
    const answers = (list) => list.map((a) => `${a.ms.toFixed(1)}/${a.frames}`).join(' ');
    console.log(`    probe's answer, ms/frames drawn: first click after a new pair ${answers([r.firstClick])}; ` +
      `turning ${answers(r.answers.turning)}; paused ${answers(r.answers.paused)}`);
  }
}

// The frames part's medians as a Markdown table, and where each run's CPU
// time went.
function printFramesSummary(results) {
  const column = (list, key, digits) => median(list.map((r) => r[key])).toFixed(digits);
  console.log('\n| 400 × 400 | frames/s | × desktop | CPU ms/frame | × desktop | Xvfb ms/frame |');
  console.log('|---|---:|---:|---:|---:|---:|');
  for (const [name, list] of results) {
    console.log(`| ${name} | ${column(list, 'fps', 1)} | ${column(list, 'fpsRatio', 3)} | ` +
      `${column(list, 'cpuMs', 2)} | ${column(list, 'cpuRatio', 2)} | ${column(list, 'xvfbMs', 2)} |`);
  }
  console.log('\n| CPU ms/frame by process, median | |\n|---|---|');
  for (const [name, list] of results) {
    const kinds = new Set(list.flatMap((r) => Object.keys(r.perKind)));
    if (kinds.size > 0) {
      const medians = Object.fromEntries([...kinds].map((kind) => [kind, median(list.map((r) => r.perKind[kind] ?? 0))]));
      console.log(`| ${name} | ${byCpu(medians)} |`);
    }
  }
}

// The lab part's medians: start, Apply and frames, each engine's page with
// the lab beside the one before it, ratios taken within a repetition.
function printLabSummary(results) {
  const of = (name) => results.get(name) ?? [];
  const med = (list, pick) => (list.length > 0 ? median(list.map(pick)) : NaN);
  const ratio = (withLab, beforeLab, pick) => (beforeLab.length > 0
    ? median(withLab.map((r, i) => pick(r) / pick(beforeLab[i]))) : NaN);
  const difference = (withLab, beforeLab, pick) => (beforeLab.length > 0
    ? median(withLab.map((r, i) => pick(r) - pick(beforeLab[i]))) : NaN);

  console.log('\n| from navigation, ms | first frame, before the lab | first frame, with the lab | ' +
    'with − before | lab.js asked for | lab.js arrived | lab shown |');
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  for (const name of chosenEngines) {
    const w = of(withLabName(name)), b = of(beforeLabName(name));
    console.log(`| ${engineNames[name]} | ${ms(med(b, (r) => r.firstFrame))} | ${ms(med(w, (r) => r.firstFrame))} | ` +
      `${ms(difference(w, b, (r) => r.firstFrame))} | ${ms(med(w, (r) => r.labAsked))} | ` +
      `${ms(med(w, (r) => r.labArrived))} | ${ms(med(w, (r) => r.labShown))} |`);
  }

  // Each page's median of its Applies, then the median of the pages and
  // their range; the page compared, beside today's, and its ratio to
  // today's within a repetition.
  const applyFigures = [(r) => r.shipped.applyMs, (r) => r.shipped.drawnMs, (r) => r.changed.applyMs,
    (r) => r.changed.drawnMs];
  const withRange = (values, digits) => (values.length > 0
    ? `${fixed(median(values), digits)} (${fixed(Math.min(...values), digits)}–${fixed(Math.max(...values), digits)})` : '–');
  console.log(`\n| Apply, ms (median of ${applies} a page, then of the ${reps} pages, and their range) | ` +
    'shipped pair: Apply | to its frame drawn | a comment added: Apply | to its frame drawn |');
  console.log('|---|---:|---:|---:|---:|');
  for (const name of chosenEngines) {
    const w = of(withLabName(name)), c = of(comparedName(name));
    const row = (label, cells) => console.log(`| ${label} | ${cells.join(' | ')} |`);
    row(compareDir ? withLabName(name) : engineNames[name],
      applyFigures.map((pick, i) => withRange(w.map(pick), i % 2 ? 0 : 1)));
    if (compareDir) {
      row(comparedName(name), applyFigures.map((pick, i) => withRange(c.map(pick), i % 2 ? 0 : 1)));
      row(`${engineNames[name]}: compared ÷ with the lab, within a repetition`,
        applyFigures.map((pick) => withRange(c.map((r, k) => pick(r) / pick(w[k])), 2)));
    }
  }
  if (compareDir)
    console.log(`\nthe page compared: ${compareDir}; the page with the lab: ${pageDir}`);

  console.log(`\n| at its pace, ${labWindow.width} × ${labWindow.height} | frames/s, with the lab | before the lab | ` +
    '× before | CPU ms/frame, with the lab | before the lab | × before | Xvfb ms/frame, with | before |');
  console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|');
  for (const name of chosenEngines) {
    const w = of(withLabName(name)), b = of(beforeLabName(name));
    console.log(`| ${engineNames[name]} | ${fixed(med(w, (r) => r.fps), 1)} | ${fixed(med(b, (r) => r.fps), 1)} | ` +
      `${fixed(ratio(w, b, (r) => r.fps), 3)} | ${fixed(med(w, (r) => r.cpuMs), 2)} | ` +
      `${fixed(med(b, (r) => r.cpuMs), 2)} | ${fixed(ratio(w, b, (r) => r.cpuMs), 2)} | ` +
      `${fixed(med(w, (r) => r.xvfbMs), 2)} | ${fixed(med(b, (r) => r.xvfbMs), 2)} |`);
  }

  console.log('\n| CPU ms/frame by process, median | |\n|---|---|');
  for (const name of chosenEngines) {
    for (const list of [of(withLabName(name)), of(beforeLabName(name))]) {
      const kinds = new Set(list.flatMap((r) => Object.keys(r.perKind)));
      if (kinds.size > 0) {
        const medians = Object.fromEntries([...kinds].map((kind) => [kind, median(list.map((r) => r.perKind[kind] ?? 0))]));
        console.log(`| ${list === of(withLabName(name)) ? withLabName(name) : beforeLabName(name)} | ${byCpu(medians)} |`);
      }
    }
  }

  // What the first repetition saw: the window, where the lab sat, and the
  // files each page fetched.
  console.log('');
  for (const name of chosenEngines) {
    for (const label of [withLabName(name), beforeLabName(name), comparedName(name)]) {
      const view = of(label)[0]?.view;
      if (view) {
        const lab = view.labBeside === null ? '' :
          `, lab ${view.labBeside ? 'beside' : 'not beside'} the canvas, first editor ${view.editorInView ? 'in' : 'out of'} view`;
        console.log(`${label}: window ${view.width} × ${view.height}${lab}; fetched ${view.fetched.join(', ')}`);
      }
    }
  }
}

// The inspector part's medians: each view's frames and CPU time beside the
// picture's around it in the same page (the ratio's median over the
// repetitions, and its range), the picture's own spread from run to run,
// where the CPU time went, and the probe's answers.
function printInspectorSummary(results) {
  const range = (values, digits) => `${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)}`;
  for (const [key, what, digits] of [['fps', 'frames/s', 1], ['cpuMs', 'CPU ms/frame', 2]]) {
    console.log(`\n| inspector, ${labWindow.width} × ${labWindow.height}: ${what}, median (× the picture ` +
      'around it in the same page: median, range; the picture: each run ÷ the one before it, range) | ' +
      `${inspectorViews.map((view) => view.name).join(' | ')} |`);
    console.log(`|---|${inspectorViews.map(() => '---:').join('|')}|`);
    for (const [name, list] of results) {
      const ratioKey = key === 'fps' ? 'fpsRatio' : 'cpuRatio';
      const cells = inspectorViews.map((view) => {
        const values = list.map((r) => r.views[view.key][key]);
        if (view.key === 'picture')
          return `${median(values).toFixed(digits)} (again: ${range(list.flatMap((r) => r.views.picture.again.map((a) => a[key])), 3)})`;
        const ratios = list.map((r) => r.views[view.key][ratioKey]);
        return `${median(values).toFixed(digits)} (${median(ratios).toFixed(3)}, ${range(ratios, 3)})`;
      });
      console.log(`| ${name} | ${cells.join(' | ')} |`);
    }
  }

  console.log('\n| inspector: CPU ms/frame by process, median | |\n|---|---|');
  for (const [name, list] of results) {
    for (const view of inspectorViews) {
      const kinds = new Set(list.flatMap((r) => Object.keys(r.views[view.key].perKind)));
      const medians = Object.fromEntries([...kinds].map((kind) =>
        [kind, median(list.map((r) => r.views[view.key].perKind[kind] ?? 0))]));
      console.log(`| ${name}, ${view.name} | ${byCpu(medians)} |`);
    }
  }
  const probed = [...results].map(([, list]) => median(list.map((r) => r.views.probe.readingsPerFrame)));
  console.log(`\nprobe pinned: ${probed.map((n) => n.toFixed(2)).join(', ')} readings a frame (median, by row)`);

  console.log(`\n| probe's answer, ms: click to the values listed (${clicks} clicks a page; ` +
    'median of the pages\' medians, range of all clicks; program frames drawn in between, median) | ' +
    'first click after a new pair | turning | frames | paused | frames |');
  console.log('|---|---:|---:|---:|---:|---:|');
  for (const [name, list] of results) {
    if (!list[0].answers)
      continue;
    const first = list.map((r) => r.firstClick.ms);
    const cells = [`${median(first).toFixed(1)} (${range(first, 1)})`];
    for (const state of ['turning', 'paused']) {
      const all = list.flatMap((r) => r.answers[state]);
      cells.push(`${median(list.map((r) => median(r.answers[state].map((a) => a.ms)))).toFixed(1)} ` +
        `(${range(all.map((a) => a.ms), 1)})`, String(median(all.map((a) => a.frames))));
    }
    console.log(`| ${name} | ${cells.join(' | ')} |`);
  }
}

// gzip(1) -9's size of `file`, or undefined without gzip. Beside node's:
// node's own zlib (Chromium's) finds no match shorter than 4 bytes and
// packs 24-bit images worse than the system's zlib, which a web server
// uses.
function gzipSize(file) {
  try {
    return execFileSync('gzip', ['-9nc', file], { maxBuffer: 1 << 30 }).length;
  } catch {
    return undefined;
  }
}

// The names of the files that the page in `dir` asks for, in the order it
// asks (its resource timing): from its opening until it has drawn its
// warm-up frames and shown its lab and inspector (where it has them), and
// 30 animation frames more, in the first engine of LIST at its pace. What
// the page loads, from the page itself rather than from a list kept here,
// which would miss a file the page comes to ask for.
async function fetchedBy(dir) {
  const engine = await import(`../tests/web/engines/${chosenEngines[0]}.mjs`);
  const server = await startServer();
  try {
    const browser = await engine.launchBrowser({});
    try {
      const { page } = await openPage(browser, server.url, standInsOf(dir));
      await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
      await page.waitForFunction(() => [...document.querySelectorAll('#lab, #inspector')].every((e) => !e.hidden),
        null, { guard: hangGuards.labShown });
      await waitForAnimationFrames(page, 30);
      return (await page.evaluate(layout)).fetched;
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
}

// The published page `dir`, each file as { bytes, zlib, gzip }: `loaded`,
// the files it asks for, in that order; `unasked`, the folder's other
// files; `absent`, what it asked for that the folder lacks (a file
// missing, or the test server's own).
async function transferOf(dir) {
  const files = filesIn(dir);
  const fetched = await fetchedBy(dir);
  const sizes = (name) => {
    const file = path.join(dir, name);
    return { bytes: files[name].length, zlib: zlib.gzipSync(files[name], { level: 9 }).length, gzip: gzipSize(file) };
  };
  const loaded = fetched.filter((name) => name in files);
  return {
    loaded: new Map(loaded.map((name) => [name, sizes(name)])),
    unasked: new Map(Object.keys(files).filter((name) => !loaded.includes(name)).sort().map((name) => [name, sizes(name)])),
    absent: fetched.filter((name) => !(name in files)),
  };
}

async function printTransfer() {
  const publishedDir = process.env.EMBOSS_WEB_DIR ? pageDir : path.join(root, 'build-web/page');
  const withLab = await transferOf(publishedDir);
  const beforeLab = before ? await transferOf(before) : { loaded: new Map(), unasked: new Map(), absent: [] };
  const kb = (bytes) => (bytes === undefined || Number.isNaN(bytes) ? '–' : (bytes / 1000).toFixed(1));
  console.log(`\nthe page's transfer in KB of 1000 bytes, every file it asked for in ${engineNames[chosenEngines[0]]} ` +
    `until its lab and inspector were shown, as it is and gzipped at level 9 by node's zlib ` +
    `and by gzip(1): ${publishedDir}${before ? ` beside ${before}` : ''}\n`);
  console.log('| file | with the lab | node zlib -9 | gzip -9 | before the lab | node zlib -9 | gzip -9 |');
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  const keys = ['bytes', 'zlib', 'gzip'];
  const cells = (file) => keys.map((key) => kb(file?.[key])).join(' | ');
  for (const name of new Set([...withLab.loaded.keys(), ...beforeLab.loaded.keys()]))
    console.log(`| ${name} | ${cells(withLab.loaded.get(name))} | ${cells(beforeLab.loaded.get(name))} |`);
  const total = (map) => (map.size > 0
    ? Object.fromEntries(keys.map((key) => [key, sum([...map.values()].map((file) => file[key]))])) : undefined);
  console.log(`| all it loads | ${cells(total(withLab.loaded))} | ${cells(total(beforeLab.loaded))} |`);
  for (const [label, page] of [['with the lab', withLab], ['before the lab', beforeLab]]) {
    const unasked = [...page.unasked].map(([name, file]) => `${name} (${cells(file).replaceAll(' | ', ', ')})`);
    if (unasked.length > 0)
      console.log(`\n${label}, in the folder but never asked for: ${unasked.join('; ')}`);
    if (page.absent.length > 0)
      console.log(`${label}, asked for but not in the folder: ${page.absent.join(', ')}`);
  }
}

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const loadBefore = loadAverage();
const startedAt = new Date();
const results = new Map();
const partOf = new Map();
if (wanted.some((part) => part !== 'transfer')) {
  const server = await startServer();
  try {
    const all = await measurements(server);
    for (const { name, part } of all) {
      results.set(name, []);
      partOf.set(name, part);
    }
    for (let rep = 1; rep <= reps; ++rep) {
      const added = new Map();
      for (const { name, measure } of rep % 2 ? all : [...all].reverse())
        added.set(name, await measure(rep));
      const desktop = added.get(desktopName);
      for (const [name, r] of added) {
        const ratios = desktop && partOf.get(name) === 'frames'
          ? { fpsRatio: r.fps / desktop.fps, cpuRatio: r.cpuMs / desktop.cpuMs } : {};
        results.get(name).push({ ...r, ...ratios });
      }
      printRepetition(rep, results, partOf);
    }
  } finally {
    server.close();
  }
  const only = (part) => new Map([...results].filter(([name]) => partOf.get(name) === part));
  console.log(`\nmedians of ${reps} repetitions of ${seconds} s, 400 x 400, ${os.availableParallelism()} cores; ` +
    `${startedAt.toISOString()} to ${new Date().toISOString()}; ` +
    `load average before: ${loadBefore}, after: ${loadAverage()}`);
  if (wanted.includes('frames'))
    printFramesSummary(only('frames'));
  if (wanted.includes('lab'))
    printLabSummary(only('lab'));
  if (wanted.includes('inspector'))
    printInspectorSummary(only('inspector'));
}
if (wanted.includes('transfer'))
  await printTransfer();
