// node web/bench.mjs [--only WHAT] [--reps R] [--seconds S] [--engines LIST]
//                    [--desktop BUILD_DIR] [--before PAGE_DIR] [--applies N]
//
// Figures for the web page, of three kinds (frames, lab, transfer), all by
// default or those WHAT names (comma-separated) alone. A figure, not a
// test: nothing here passes
// or fails.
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
// sits beside the canvas, interleaved with the frames part as above. For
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
// program drew its next frame, with the new pair. The same server serves
// both pages: the one before the lab is handed to it file by file, as the
// tests hand a page stand-in files.
//
// transfer: the bytes of every file the published page loads (the files
// of build-web/page/, or of EMBOSS_WEB_DIR where it is set) gzipped at
// level 9, as a server or a host that compresses would send them, by
// node's zlib and by gzip(1), file by file and summed, beside those of the
// page before the lab. Needs no browser.
//
// Needs tests/web's packages (cd tests/web && npm ci) and a built page
// (tools/build-web.sh); for the frames part, the desktop build (tools/build.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import zlib from 'node:zlib';

import { startDisplay } from '../tests/web/engines/shared.mjs';
import { hangGuards } from '../tests/web/hang-guards.mjs';
import {
  engines, openPage, pageDir, root, spinState, startServer, waitForFrames, withFirstInHead,
} from '../tests/web/harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const everyKind = ['frames', 'lab', 'transfer'];
const wanted = option('--only', everyKind.join(',')).split(',');
const reps = Number(option('--reps', 3));
const seconds = Number(option('--seconds', 5));
const chosenEngines = option('--engines', engines.join(',')).split(',');
const desktopDir = path.resolve(option('--desktop', path.join(root, 'build')));
const beforeDir = path.resolve(option('--before', path.join(root, 'build-web-before-lab/build/page')));
const applies = Number(option('--applies', 5));
for (const name of wanted) {
  if (!everyKind.includes(name))
    throw new Error(`--only: ${name} is none of ${everyKind.join(', ')}`);
}
for (const name of chosenEngines) {
  if (!engines.includes(name))
    throw new Error(`--engines: ${name} is none of ${engines.join(', ')}`);
}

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
  return { fps: frames / ((t1 - t0) / 1000), ...cpuPerFrame(cpu0, cpu1, frames) };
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
  // The window's outer size: the page gets a little less height.
  webkit: (native) => native.command('POST', '/window/rect', labWindow),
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
// index.html; the one before the lab whole, with the probe, and every file
// of today's folder that it lacks missing, as a server over its own folder
// would have it.
function standInsWithLab() {
  return { 'index.html': withProbe(fs.readFileSync(path.join(pageDir, 'index.html'))) };
}
function standInsBeforeLab() {
  const files = filesIn(before);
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

// The page with the lab (`withLab`) or the one before it, in the lab's
// window of a browser of engine `name` at its pace: start, frames and, with
// the lab, Applies.
async function measureLabPage(server, name, withLab) {
  const engine = await import(`../tests/web/engines/${name}.mjs`);
  const browser = inLabWindow(name, await engine.launchBrowser({}));
  try {
    const { page } = await openPage(browser, server.url, withLab ? standInsWithLab() : standInsBeforeLab());
    await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
    if (withLab)
      await page.waitForFunction(() => !document.getElementById('lab').hidden, null, { guard: hangGuards.firstFrames });
    const start = await page.evaluate(() => window.benchStart);
    const view = await page.evaluate(layout);
    const result = { ...start, view, ...(await framesOf(page)) };
    if (withLab) {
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

// What one repetition measures, in order: for the frames part, each
// engine's page at its pace, with its limit off where it has one, and the
// floor page as fast as the page's fastest run, then the desktop viewer;
// for the lab part, each engine's page with the lab and before it. Each
// entry: its name, its part and how to measure it.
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
      list.push({ part: 'lab', name: withLabName(name), measure: () => measureLabPage(server, name, true) });
      if (before)
        list.push({ part: 'lab', name: beforeLabName(name), measure: () => measureLabPage(server, name, false) });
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

  console.log(`\n| Apply, ms (median of ${applies} a page, then of the pages) | shipped pair: Apply | ` +
    'to its frame drawn | a comment added: Apply | to its frame drawn |');
  console.log('|---|---:|---:|---:|---:|');
  for (const name of chosenEngines) {
    const w = of(withLabName(name));
    console.log(`| ${engineNames[name]} | ${fixed(med(w, (r) => r.shipped.applyMs), 1)} | ` +
      `${ms(med(w, (r) => r.shipped.drawnMs))} | ${fixed(med(w, (r) => r.changed.applyMs), 1)} | ` +
      `${ms(med(w, (r) => r.changed.drawnMs))} |`);
  }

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
    for (const label of [withLabName(name), beforeLabName(name)]) {
      const view = of(label)[0]?.view;
      if (view) {
        const lab = view.labBeside === null ? '' :
          `, lab ${view.labBeside ? 'beside' : 'not beside'} the canvas, first editor ${view.editorInView ? 'in' : 'out of'} view`;
        console.log(`${label}: window ${view.width} × ${view.height}${lab}; fetched ${view.fetched.join(', ')}`);
      }
    }
  }
}

// The files a page loads, in the order it asks for them; any other file
// of its folder after them.
const loadOrder = ['index.html', 'page.js', 'emboss-cube.js', 'emboss-cube.wasm', 'emboss_mapping.vert',
  'emboss_mapping.frag', 'tex0.tga', 'tex1.tga', 'lab.js'];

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

// name to { bytes, zlib, gzip } for every file of the published page `dir`.
function transferOf(dir) {
  const rank = (name) => (loadOrder.includes(name) ? loadOrder.indexOf(name) : loadOrder.length);
  const names = Object.keys(filesIn(dir)).sort((p, q) => rank(p) - rank(q) || p.localeCompare(q));
  return new Map(names.map((name) => {
    const file = path.join(dir, name);
    const data = fs.readFileSync(file);
    return [name, { bytes: data.length, zlib: zlib.gzipSync(data, { level: 9 }).length, gzip: gzipSize(file) }];
  }));
}

function printTransfer() {
  const publishedDir = process.env.EMBOSS_WEB_DIR ? pageDir : path.join(root, 'build-web/page');
  const withLab = transferOf(publishedDir);
  const beforeLab = before ? transferOf(before) : new Map();
  const kb = (bytes) => (bytes === undefined || Number.isNaN(bytes) ? '–' : (bytes / 1000).toFixed(1));
  console.log(`\nthe page's transfer in KB of 1000 bytes, as it is and gzipped at level 9 by node's zlib ` +
    `and by gzip(1): ${publishedDir}${before ? ` beside ${before}` : ''}\n`);
  console.log('| file | with the lab | node zlib -9 | gzip -9 | before the lab | node zlib -9 | gzip -9 |');
  console.log('|---|---:|---:|---:|---:|---:|---:|');
  const keys = ['bytes', 'zlib', 'gzip'];
  const cells = (file) => keys.map((key) => kb(file?.[key])).join(' | ');
  for (const name of new Set([...withLab.keys(), ...beforeLab.keys()]))
    console.log(`| ${name} | ${cells(withLab.get(name))} | ${cells(beforeLab.get(name))} |`);
  const total = (map) => (map.size > 0
    ? Object.fromEntries(keys.map((key) => [key, sum([...map.values()].map((file) => file[key]))])) : undefined);
  console.log(`| all | ${cells(total(withLab))} | ${cells(total(beforeLab))} |`);
}

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const loadBefore = loadAverage();
const startedAt = new Date();
const results = new Map();
const partOf = new Map();
if (wanted.includes('frames') || wanted.includes('lab')) {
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
        added.set(name, await measure());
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
  console.log(`\nmedians of ${reps} repetitions of ${seconds} s, 400 x 400; ` +
    `${startedAt.toISOString()} to ${new Date().toISOString()}; ` +
    `load average before: ${loadBefore}, after: ${loadAverage()}`);
  if (wanted.includes('frames'))
    printFramesSummary(only('frames'));
  if (wanted.includes('lab'))
    printLabSummary(only('lab'));
}
if (wanted.includes('transfer'))
  printTransfer();
