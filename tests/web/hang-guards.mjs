// Every wall-clock limit of the web tests, in one table. Each is a hang
// guard: it ends a wait that would otherwise never end, so that a hung
// browser or page fails its test under the guard's name instead of holding
// the run until CTest's limit. None of them judges speed: web/bench.mjs
// measures the page's frames a second, beside the desktop viewer.
//
// The machines that run these tests are shared and may be slow any minute,
// and a test must never fail for that: each limit is at least 4 times the
// slowest its wait took with the web run pinned to one core beside two CPU
// hogs, where the browsers get about a third of a core, rounded up to a
// clean figure and never under 10 s:
//   tools/under-load.sh /tmp/web-guards.log ctest --test-dir build-web -L web
// run once whole and once a CTest test at a time (to tell which test each
// figure came from). Beside each limit: the slowest of the runs, the engine
// and the test file; all measured 2026-12-16.
//
// With EMBOSS_GUARD_LOG naming a file, every guarded wait adds one line to
// it, "name<TAB>seconds taken<TAB>limit in seconds", as the C++ tests' guards
// do (tests/support/hang_guards.h), so that tools/guard-report.mjs lists
// each guard's slowest wait beside its limit for both.
import fs from 'node:fs';

const guard = (name, seconds) => ({ name, seconds });

// Each entry: what it guards, then the slowest such wait at a third of a
// core (taskset -c 0 beside two yes), where and when.
export const hangGuards = {
  // From the call to a browser ready for pages: its virtual display
  // (Firefox, WebKit), the browser, and for WebKit the driver listening and
  // its session made. Also the launch limit of Playwright and Puppeteer
  // (30 s by default) and the end of WebKit's wait for its driver to listen.
  // Slowest 19.7 s: Firefox, picture.test, 2026-12-16.
  browserLaunch: guard('web browser launch', 90),
  // A page's address opened until its load event. Also Playwright's and
  // Puppeteer's limit for goto (30 s by default) and WebDriver's pageLoad.
  // Slowest 2.3 s: Firefox, context.test, 2026-12-16.
  pageLoad: guard('web page load', 15),
  // From a page's load to its first frames (at most 30): the program
  // fetched, compiled and started, its files read, its shaders built.
  // Slowest 2.3 s: Chromium, running.test, 2026-12-16.
  firstFrames: guard('web first frames', 15),
  // A few more frames (at most 10) of a page that is drawing, or that has
  // just got its WebGL context back.
  // Slowest 1.1 s: Chromium, context.test, 2026-12-16.
  moreFrames: guard('web more frames', 10),
  // From a page's load to the end of a start that fails.
  // Slowest 2.2 s: Firefox, startup.test, 2026-12-16.
  failedStartUp: guard('web failed start-up', 15),
  // The page's answer to what a test did: a line after Esc, the program
  // hearing of a lost context, the canvas taking a new pixel ratio.
  // Slowest 0.4 s: Chromium, density.test, 2026-12-16.
  pageReacts: guard('web page reacts', 10),
  // A lost context to the page's line about it, 3 s of the page's own
  // waiting (restoreWaitMs in web/main.cpp) included.
  // Slowest 3.1 s: Firefox, context.test, 2026-12-16.
  lostContextReport: guard('web lost-context report', 15),
  // At most ten of the browser's animation frames, for a test to see that
  // the program had its chances to draw.
  // Slowest 0.27 s: WebKit, lab.test, 2026-12-16.
  animationFrames: guard('web animation frames', 10),
  // A timer of 3 s that a test sets in the page, to let the page's own
  // timers of no longer have fired.
  // Slowest 3.1 s: Chromium, context.test, 2026-12-16.
  pageTimer: guard('web page timer', 15),
  // From a page's load to its lab shown (lab.js fetched and run after the
  // first frame, the two editors made).
  // Slowest 2.9 s: Chromium, lab.test, 2026-12-16.
  labShown: guard('web lab shown', 20),
  // The lab's answer to what a test did that it gives later than at once:
  // its status line after Ctrl+Enter, an image file chosen (read and
  // taken), a restored context; a link to the pair applied in the address;
  // the editors' text kept in storage (300 ms after the last change).
  // Slowest 1.9 s: Chromium, lab.test (an image of 2048 x 2048 pixels of 32
  // bits chosen), 2026-12-16.
  labAnswers: guard('web lab answer', 10),
  // One call to a page: a script run in it (a frame read back, a picture
  // decoded), a key typed, its title read, a page opened or closed.
  // Slowest 3.3 s: Chromium, density.test, 2026-12-16.
  browserCommand: guard('web browser command', 20),
  // One accessibility audit of the page (accessibility.mjs): axe loaded,
  // at a page's first, and its rules run over the whole document with the
  // lab and the inspector in use.
  // Slowest 3.0 s: WebKit, access.test, 2026-12-19.
  accessibilityAudit: guard('web accessibility audit', 15),
  // From a page's load to its 100th frame: web/bench.mjs's warm-up, which
  // shares the harness. Slowest 3.5 s: node web/bench.mjs --reps 1
  // --seconds 1, pinned alike, 2026-12-16.
  benchWarmUp: guard('web bench warm-up', 20),
};

// Not guards, since nothing fails when they pass: how long a process
// started for the tests (Xvfb; WebKit's driver, with the browser it
// started) is given to end after SIGTERM, and then after SIGKILL, before the
// run goes on without it (engines/shared.mjs). Their waits are logged too.
export const gracePeriods = {
  // Slowest 0.34 s in web/bench.mjs as above; 0.1 s in the tests, Xvfb
  // behind Firefox.
  afterSigterm: guard('web grace, end after SIGTERM', 3),
  // Slowest 0.0 s: WebKit's driver, whose leader has ended by then.
  afterSigkill: guard('web grace, end after SIGKILL', 3),
};

// What a driver allows one message to the browser: Puppeteer's
// protocolTimeout (180 s by default) and WebDriver's script timeout. A
// guarded wait in the page is one such message, so this is the longest
// guard, and no message is cut short before its own guard ends it.
export const driverMessageSeconds = Math.max(...Object.values(hangGuards).map((g) => g.seconds));

// WebKit's WebDriver commands go through node's fetch, which gives up on an
// answer after 300 s (undici's headersTimeout, which only the undici package
// can change): every guard has to end before that.
const fetchAnswerSeconds = 300;
if (driverMessageSeconds >= fetchAnswerSeconds)
  throw new Error(`a web hang guard of ${driverMessageSeconds} s outlasts node's fetch (${fetchAnswerSeconds} s)`);

export const milliseconds = (entry) => entry.seconds * 1000;

function record(entry, start) {
  const file = process.env.EMBOSS_GUARD_LOG;
  if (!file)
    return;
  const took = (performance.now() - start) / 1000;
  // One write a line, appended: runs side by side never mix their lines.
  fs.appendFileSync(file, `${entry.name}\t${took.toFixed(3)}\t${entry.seconds}\n`);
}

// `promise` against the time of `entry`, logged: what it gives, or what
// `late()` gives if the time passes first.
async function race(entry, promise, late) {
  const start = performance.now();
  let timer;
  const timeUp = new Promise((resolve) => { timer = setTimeout(resolve, milliseconds(entry)); }).then(late);
  try {
    return await Promise.race([promise, timeUp]);
  } finally {
    clearTimeout(timer);
    record(entry, start);
  }
}

// What the promise that work(limit in ms) returns gives, unless the guard's
// time passes first: then an error that names the guard. The work is handed
// the limit for a driver that would otherwise apply a default of its own;
// whatever it left running ends with its browser.
export function guarded(hangGuard, work) {
  return race(hangGuard, Promise.resolve().then(() => work(milliseconds(hangGuard))), () => {
    throw new Error(`${hangGuard.name}: not over after ${hangGuard.seconds} s (a hang guard, tests/web/hang-guards.mjs)`);
  });
}

// Whether `ended` settles within the grace period.
export function withinGrace(grace, ended) {
  return race(grace, ended.then(() => true), () => false);
}
