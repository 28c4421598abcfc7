// node web/bench.mjs [--reps R] [--seconds S] [--engines LIST] [--desktop BUILD_DIR]
//
// Frames per second and CPU time per frame of the web page in each browser
// engine the tests know (Chromium, Firefox and WebKit, or those of LIST,
// comma-separated), beside the desktop viewer on llvmpipe, in one run: all
// are measured in turn, R times each (every other repetition in reverse
// order, so that slow drift of the machine touches all alike), and the
// medians are printed with each figure's ratio to the desktop viewer's in
// the same repetition. A figure, not a test: nothing here passes or fails.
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
// its X server's, and Chromium runs headless with no X server at all.
//
// The desktop figures come from bench/'s frame-bench and libframecounter
// (2100 frames, the last 2000 counted) in BUILD_DIR (default build/), on a
// virtual display of its own, as Firefox and WebKit have; that display's
// time is taken over the whole run, start-up too, per frame drawn. Needs
// tests/web's packages (cd tests/web && npm ci) and a built page
// (tools/build-web.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { startDisplay } from '../tests/web/engines/shared.mjs';
import { hangGuards } from '../tests/web/hang-guards.mjs';
import { engines, openPage, root, spinState, startServer, waitForFrames } from '../tests/web/harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const reps = Number(option('--reps', 3));
const seconds = Number(option('--seconds', 5));
const chosenEngines = option('--engines', engines.join(',')).split(',');
const desktopDir = path.resolve(option('--desktop', path.join(root, 'build')));
for (const name of chosenEngines) {
  if (!engines.includes(name))
    throw new Error(`--engines: ${name} is none of ${engines.join(', ')}`);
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

// The page (or, with `floor`, the floor page in its place) in a browser of
// `engine` launched with `options`.
async function measurePage(server, engine, options, floor = false) {
  const browser = await engine.launchBrowser(options);
  try {
    const { page } = await openPage(browser, server.url, floor ? { 'index.html': floorPage } : {});
    await waitForFrames(page, warmupFrames, hangGuards.benchWarmUp);
    const cpu0 = cpuByKind(), t0 = performance.now(), first = await spinState(page);
    await sleep(seconds * 1000);
    const last = await spinState(page), t1 = performance.now(), cpu1 = cpuByKind();
    const frames = last.frames - first.frames;
    return { fps: frames / ((t1 - t0) / 1000), ...cpuPerFrame(cpu0, cpu1, frames) };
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

// What one repetition measures, in order: each engine's page at its pace,
// with its limit off where it has one, and the floor page as fast as the
// page's fastest run; then the desktop viewer.
async function measurements(server) {
  const list = [];
  for (const name of chosenEngines) {
    const engine = await import(`../tests/web/engines/${name}.mjs`);
    const fastest = limitOff[name] ?? {};
    const pace = limitOff[name] ? 'frame-rate limit off' : 'at its pace';
    const label = engineNames[name];
    list.push({ name: `${label}: the page, at its pace`, measure: () => measurePage(server, engine, {}) });
    if (limitOff[name])
      list.push({ name: `${label}: the page, ${pace}`, measure: () => measurePage(server, engine, fastest) });
    list.push({ name: `${label}: floor page, ${pace}`, measure: () => measurePage(server, engine, fastest, true) });
  }
  list.push({ name: desktopName, measure: measureDesktop });
  return list;
}

const median = (values) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];

const byCpu = (perKind) => Object.entries(perKind).filter(([, ms]) => ms >= 0.005).sort(([, p], [, q]) => q - p)
  .map(([kind, ms]) => `${kind} ${ms.toFixed(2)}`).join(', ');

function printRepetition(rep, results) {
  console.log(`repetition ${rep}:`);
  for (const [name, list] of results) {
    const r = list[list.length - 1];
    const split = Object.keys(r.perKind).length > 0 ? `; ${byCpu(r.perKind)}` : '';
    console.log(`  ${name}: ${r.fps.toFixed(1)} frames/s (${r.fpsRatio.toFixed(3)} x desktop), ` +
      `${r.cpuMs.toFixed(2)} CPU ms/frame (${r.cpuRatio.toFixed(2)} x)${split}; Xvfb ${r.xvfbMs.toFixed(2)}`);
  }
}

// The medians as a Markdown table, and where each run's CPU time went.
function printSummary(results, loadBefore, loadAfter) {
  const column = (list, key, digits) => median(list.map((r) => r[key])).toFixed(digits);
  console.log(`\nmedians of ${reps} repetitions of ${seconds} s, 400 x 400; ` +
    `load average before: ${loadBefore}, after: ${loadAfter}\n`);
  console.log('| 400 × 400 | frames/s | × desktop | CPU ms/frame | × desktop | Xvfb ms/frame |');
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

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const loadBefore = loadAverage();
const server = await startServer();
const results = new Map();
try {
  const all = await measurements(server);
  for (const { name } of all)
    results.set(name, []);
  for (let rep = 1; rep <= reps; ++rep) {
    const added = new Map();
    for (const { name, measure } of rep % 2 ? all : [...all].reverse())
      added.set(name, await measure());
    const desktop = added.get(desktopName);
    for (const [name, r] of added)
      results.get(name).push({ ...r, fpsRatio: r.fps / desktop.fps, cpuRatio: r.cpuMs / desktop.cpuMs });
    printRepetition(rep, results);
  }
} finally {
  server.close();
}
printSummary(results, loadBefore, loadAverage());
