// What the engines' adapters share. Firefox and WebKit need an X display of
// their own (neither renders WebGL without one, and a run started by hand or
// by CI may have none), and every process started for them must end with
// the test file, by its process id, even when a test fails or throws.
import { spawn } from 'node:child_process';
import fs from 'node:fs';

import { gracePeriods, hangGuards, milliseconds, withinGrace } from '../hang-guards.mjs';

// Children still running, each ended on exit: a group id (negative) for a
// child started as the leader of its own process group, so that what it
// started in turn ends with it.
const running = new Set();

function endAll() {
  for (const id of running) {
    try {
      process.kill(id, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}

process.on('exit', endAll);
// A test run stopped by a signal (Ctrl-C, or CTest's time limit) runs no
// exit handlers; a child in a group of its own would not get the signal
// either. Each is ended here, and then the signal does what it would have.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    endAll();
    process.kill(process.pid, signal);
  });
}

// Starts `command` and keeps it on the list above; `group` makes it the
// leader of a new process group.
export function startTracked(command, args, { env = process.env, group = false, stdio = 'ignore' } = {}) {
  const child = spawn(command, args, { env, detached: group, stdio });
  const id = group ? -child.pid : child.pid;
  running.add(id);
  child.exited = new Promise((resolve) => child.once('exit', resolve));
  child.exited.then(() => {
    // A group leader's exit says nothing of the rest of its group.
    if (!group)
      running.delete(id);
  });
  // Grace periods, not limits: a process that outlasts them is left to the
  // next signal, or at last to the system.
  child.end = async () => {
    for (const [signal, grace] of [['SIGTERM', gracePeriods.afterSigterm], ['SIGKILL', gracePeriods.afterSigkill]]) {
      try {
        process.kill(id, signal);
      } catch {
        break;  // Nothing of it is left.
      }
      const ended = await withinGrace(grace, child.exited);
      if (ended && !group)
        break;
    }
    running.delete(id);
  };
  return child;
}

// The virtual screen's size before its scale, and the X pointer's place on
// it: X puts the pointer at the middle of the screen, and nothing here
// moves it (the drivers' mouse reaches the page without it).
export const screen = { width: 1280, height: 1024 };
export const pointer = { x: screen.width / 2, y: screen.height / 2 };

// A virtual X screen of 1280 x 1024 device pixels times `scale`. Xvfb picks
// a free display number itself and writes it to the descriptor given with
// -displayfd, so runs side by side never race for one. -noreset: by default
// the server starts over whenever its last client leaves, and refuses a
// client that connects in that moment.
export async function startDisplay(scale = 1) {
  const xvfb = startTracked('Xvfb', ['-displayfd', '3', '-screen', '0',
    `${screen.width * scale}x${screen.height * scale}x24`, '-nolisten', 'tcp', '-noreset'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let errors = '';
  xvfb.stderr.on('data', (data) => { errors += data; });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n'))
        resolve(text.trim());
    });
    xvfb.exited.then((status) => reject(new Error(`Xvfb ended with status ${status}: ${errors}`)));
  });
  return { name: `:${number}`, close: () => xvfb.end() };
}

// For the engines without Firefox's preferences: a caller that asked for one
// would otherwise test or measure something else than it meant to.
export function refusePrefs(engine, prefs) {
  const names = Object.keys(prefs);
  if (names.length > 0)
    throw new Error(`${engine} has no preferences to set (${names.join(', ')}); they are Firefox's`);
}

// The browser the environment variable `variable` names, else the first of
// `paths` installed.
export function browserPath(variable, paths) {
  return process.env[variable] ?? paths.find((file) => fs.existsSync(file)) ?? paths[0];
}

// Keys as Playwright names them, chords joined by "+" ("Shift+Q"): the
// modifiers held, then the key.
export function splitChord(chord) {
  const parts = chord === '+' ? ['+'] : chord.split('+');
  return { modifiers: parts.slice(0, -1), key: parts[parts.length - 1] };
}

// A Playwright or a Puppeteer page in the adapters' shape: both drivers
// report the console and uncaught errors as events of the same names, and
// `own` gives what they do each in their own way (waitForFunction,
// keyboard, waitForTimeout), with `typeNames` for message types a driver
// names otherwise than Playwright.
export function listenedPage(page, { typeNames = {}, ...own }) {
  const consoleMessages = [];
  const pageErrors = [];
  page.on('console', (message) =>
    consoleMessages.push({ type: typeNames[message.type()] ?? message.type(), text: message.text() }));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  return {
    consoleMessages,
    pageErrors,
    native: page,
    goto: async (url) => { await page.goto(url, { timeout: milliseconds(hangGuards.pageLoad) }); },
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    title: () => page.title(),
    close: () => page.close(),
    ...own,
  };
}
