// node web/bench.mjs [--reps R] [--seconds S] [--desktop BUILD_DIR]
//
// Frames per second and CPU time per frame of the web page in headless
// Chromium (WebGL on SwiftShader), beside the desktop viewer on llvmpipe,
// in one run: the two are measured in turn, R times each, and the medians
// are printed. A figure, not a test: nothing here passes or fails.
//
// The page is measured twice per repetition: as a user's browser runs it,
// one frame per display refresh (60 a second headless), and with the
// frame-rate limit off (--disable-frame-rate-limit --disable-gpu-vsync), as
// fast as the machine draws it; beside it a floor page that only clears its
// canvas, unlimited too. Frames are the program's own count; CPU
// time is that of every Chromium process (browser, renderer, GPU process,
// where SwiftShader rasterises), read from /proc, over S seconds after 100
// frames of warm-up.
//
// The desktop figures come from bench/'s frame-bench and libframecounter
// (600 frames, the last 500 counted) in BUILD_DIR (default build/), on a
// private virtual display through xvfb-run. Needs tests/web's packages
// (cd tests/web && npm ci) and a built page (tools/build-web.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { launchBrowser, openPage, root, spinState, startServer, waitForFrames } from '../tests/web/harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const reps = Number(option('--reps', 3));
const seconds = Number(option('--seconds', 10));
const desktopDir = path.resolve(option('--desktop', path.join(root, 'build')));

const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux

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

// User plus system CPU seconds of every process this script started, by
// kind: Chromium's --type (renderer, gpu-process, utility, ...), "browser"
// for its main process and the name of anything else.
function childrenCpuSeconds() {
  const byKind = {};
  for (const pid of descendants(process.pid)) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      // Chromium rewrites its children's command lines into one string.
      const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      const type = args.find((arg) => arg.startsWith('--type='));
      const kind = type ? type.slice(7) : /chrom/.test(args[0]) ? 'browser' : path.basename(args[0]);
      byKind[kind] = (byKind[kind] ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;  // utime, stime
    } catch {
      // Gone since the listing.
    }
  }
  return byKind;
}

const total = (byKind) => Object.values(byKind).reduce((sum, v) => sum + v, 0);

// The floor: a page with the same 400 x 400 WebGL 2 canvas whose frame is
// only a clear, at the browser's pace; it answers the harness's frame count
// as the viewer does. What a frame costs the browser before anything is
// drawn.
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

async function measurePage(server, browserArgs, floor = false) {
  const browser = await launchBrowser({ args: browserArgs });
  try {
    const { page, url } = await openPage(browser, server.url, floor ? { 'floor.html': floorPage } : {});
    if (floor)
      await page.goto(url + 'floor.html');
    await waitForFrames(page, 100);
    const cpu0 = childrenCpuSeconds(), t0 = performance.now(), first = await spinState(page);
    await page.waitForTimeout(seconds * 1000);
    const last = await spinState(page), t1 = performance.now(), cpu1 = childrenCpuSeconds();
    const frames = last.frames - first.frames;
    const perKind = Object.fromEntries(Object.keys(cpu1).map((kind) =>
      [kind, ((cpu1[kind] ?? 0) - (cpu0[kind] ?? 0)) * 1000 / frames]));
    return { fps: frames / ((t1 - t0) / 1000), cpuMs: (total(cpu1) - total(cpu0)) * 1000 / frames, perKind };
  } finally {
    await browser.close();
  }
}

function measureDesktop() {
  const output = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24',
    path.join(desktopDir, 'bench/frame-bench'), '--preload', path.join(desktopDir, 'bench/libframecounter.so'),
    '--reps', '1', '--frames', '600', '--warmup', '100', `viewer=${path.join(desktopDir, 'emboss-cube')}`],
  { cwd: desktopDir, encoding: 'utf8' });
  // "summary viewer START x x FPS x x CPU_MS x x"
  const fields = output.split('\n').find((line) => line.startsWith('summary viewer ')).split(/\s+/);
  return { fps: Number(fields[5]), cpuMs: Number(fields[8]) };
}

const median = (values) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];

const server = await startServer();
const runs = {
  'page, at the display rate': [],
  'page, frame-rate limit off': [],
  'floor page, limit off': [],
  'desktop viewer, llvmpipe': [],
};
const [paced, unlimited, floor, desktop] = Object.values(runs);
const noLimit = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
try {
  for (let rep = 1; rep <= reps; ++rep) {
    paced.push(await measurePage(server, []));
    unlimited.push(await measurePage(server, noLimit));
    floor.push(await measurePage(server, noLimit, true));
    desktop.push(measureDesktop());
    console.log(`repetition ${rep}:`);
    for (const [name, list] of Object.entries(runs)) {
      const r = list[list.length - 1];
      const split = r.perKind ? ' (' + Object.entries(r.perKind).filter(([, ms]) => ms > 0)
        .map(([kind, ms]) => `${kind} ${ms.toFixed(2)}`).join(', ') + ')' : '';
      console.log(`  ${name}: ${r.fps.toFixed(1)} frames/s, ${r.cpuMs.toFixed(2)} CPU ms/frame${split}`);
    }
  }
} finally {
  server.close();
}

const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`\nmedian of ${reps} repetitions, 400 x 400; load average after: ${load}`);
console.log('program                        frames/s   CPU ms/frame');
for (const [name, list] of Object.entries(runs)) {
  console.log(`${name.padEnd(30)} ${median(list.map((r) => r.fps)).toFixed(1).padStart(8)}` +
    `   ${median(list.map((r) => r.cpuMs)).toFixed(2).padStart(12)}`);
}
