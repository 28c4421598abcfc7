// WebKit for the page's tests: WebKitGTK's MiniBrowser, started and driven
// by WebKitWebDriver (Debian's webkit2gtk-driver) over plain W3C WebDriver,
// spoken here with node's own fetch. WebGL runs on Mesa's llvmpipe through
// OpenGL ES. MiniBrowser has no headless mode: each browser gets a virtual
// X display of its own.
//
// launchBrowser's webgl is honoured with MiniBrowser's --enable-webgl=false
// (none) and, as WebKitGTK has no switch for WebGL 2 alone, by giving it a
// driver that offers OpenGL ES 2.0 only (MESA_GLES_VERSION_OVERRIDE=2.0),
// as an older GPU would: WebKit then offers WebGL 1 and no WebGL 2
// (webgl1). scale is honoured with GDK_SCALE, GTK's own scale for a
// high-density screen, in MiniBrowser's environment. args go to
// MiniBrowser.
//
// Classic WebDriver cannot read the console: the test server puts a
// recorder first in the page (needsConsoleRecorder), and every call to the
// page brings consoleMessages and pageErrors up to date from it. WebGL's own
// warnings go to the Web Inspector, not to the page's script, so there a
// check for no complaint from WebGL rests on gl.getError(). The WebDriver
// screenshot of an element comes back partly black here: the tests read the
// canvas with readPixels instead.
import net from 'node:net';

import { driverMessageSeconds, hangGuards, milliseconds } from '../hang-guards.mjs';
import { refusePrefs, splitChord, startDisplay, startTracked } from './shared.mjs';

export const needsConsoleRecorder = true;

const driverPath = process.env.EMBOSS_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
const miniBrowser = process.env.EMBOSS_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// A port free a moment ago, for the driver to listen on.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (value?.error)
    throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
  return value;
}

// A session with MiniBrowser started with `args`, once the driver listens:
// asked every 100 ms until the launch's hang guard has passed, when the
// harness has given up on this launch.
async function newSession(base, args) {
  const end = performance.now() + milliseconds(hangGuards.browserLaunch);
  for (;;) {
    try {
      return await request(base, 'POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args } } },
      });
    } catch (error) {
      if (error.cause?.code !== 'ECONNREFUSED' || performance.now() > end)
        throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

export async function launchBrowser({ webgl, scale = 1, args = [], prefs = {} } = {}) {
  refusePrefs('WebKit', prefs);
  const display = await startDisplay(scale);
  const port = await freePort();
  const env = { ...process.env, DISPLAY: display.name, GDK_BACKEND: 'x11', GDK_SCALE: String(scale) };
  delete env.WAYLAND_DISPLAY;
  if (webgl === 'webgl1')
    env.MESA_GLES_VERSION_OVERRIDE = '2.0';
  // Its own process group: MiniBrowser and WebKit's processes, started by
  // the driver, end with it.
  const driver = startTracked(driverPath, [`--port=${port}`], { env, group: true });
  const base = `http://127.0.0.1:${port}`;
  const stop = async () => {
    await driver.end();
    await display.close();
  };
  let browser;
  try {
    const session = await newSession(base, [
      '--automation', ...(webgl === 'none' ? ['--enable-webgl=false'] : []), ...args]);
    const command = (method, path, body) => request(base, method, `/session/${session.sessionId}${path}`, body);
    // A wait in the page is one script, which its own guard ends first.
    await command('POST', '/timeouts', {
      script: driverMessageSeconds * 1000, pageLoad: milliseconds(hangGuards.pageLoad),
    });
    await command('POST', '/window/rect', { width: 600, height: 600 });
    const firstWindow = await command('GET', '/window');
    browser = { command, firstWindow, current: firstWindow, firstWindowFree: true };
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    newPage: () => newPage(browser),
    close: async () => {
      try {
        await browser.command('DELETE', '');
      } catch {
        // Ending the driver ends the browser.
      } finally {
        await stop();
      }
    },
  };
}

// Closing a session's last window ends the session: the first window is
// reused, as a blank page, rather than closed.
async function newPage(browser) {
  let handle = browser.firstWindow;
  if (browser.firstWindowFree)
    browser.firstWindowFree = false;
  else
    ({ handle } = await browser.command('POST', '/window/new', { type: 'tab' }));
  const consoleMessages = [];
  const pageErrors = [];

  // Every command goes to this page's window.
  const command = async (method, path, body) => {
    if (browser.current !== handle) {
      await browser.command('POST', '/window', { handle });
      browser.current = handle;
    }
    return browser.command(method, path, body);
  };

  // Runs `body`, a function of (fn, arg) given as text, in the page, and
  // takes what the recorder has gathered since the last call along.
  const run = async (body, fn, arg) => {
    const script = `const done = arguments[arguments.length - 1];
      const take = () => window.__pageRecord ? window.__pageRecord.take() : { messages: [], errors: [] };
      Promise.resolve().then(() => (${body})((${fn}), arguments[0])).then(
        (value) => done({ value, undefined: value === undefined, record: take() }),
        (error) => done({ failure: String(error), record: take() }));`;
    const result = await command('POST', '/execute/async', { script, args: [arg ?? null] });
    consoleMessages.push(...result.record.messages);
    pageErrors.push(...result.record.errors);
    // Not named "error", which would read as the driver's own.
    if (result.failure !== undefined)
      throw new Error(`in the page: ${result.failure}`);
    // WebDriver's JSON has no undefined.
    return result.undefined ? undefined : result.value;
  };
  const evaluate = (fn, arg) => run('(fn, arg) => fn(arg)', fn, arg);

  return {
    consoleMessages,
    pageErrors,
    native: { command },
    goto: async (url) => {
      await command('POST', '/url', { url });
      await evaluate(() => null);
    },
    evaluate,
    waitForFunction: (fn, arg, { timeout }) => run(`(fn, arg) => new Promise((resolve, reject) => {
        const end = performance.now() + ${Number(timeout)};
        (function poll() {
          let value;
          try { value = fn(arg); } catch (error) { reject(error); return; }
          if (value) resolve();
          else if (performance.now() > end) reject(new Error('waitForFunction: ${Number(timeout)} ms passed'));
          else setTimeout(poll, 10);
        })();
      })`, fn, arg),
    title: () => command('GET', '/title'),
    keyboard: {
      press: async (chord) => {
        const { modifiers, key } = splitChord(chord);
        const down = [...modifiers, key].map((name) => ({ type: 'keyDown', value: keyValue(name) }));
        const up = [...down].reverse().map(({ value }) => ({ type: 'keyUp', value }));
        await command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
        await evaluate(() => null);
      },
    },
    waitForTimeout: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    close: async () => {
      if (handle === browser.firstWindow) {
        await command('POST', '/url', { url: 'about:blank' });
        browser.firstWindowFree = true;
      } else {
        await command('DELETE', '/window');
        // No window is current now; the next command picks its own.
        browser.current = null;
      }
    },
  };
}

// WebDriver's codes for keys that are no character, by Playwright's names.
const keyCodes = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', Space: '\uE00D', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016',
  Delete: '\uE017', Meta: '\uE03D',
};
for (let n = 1; n <= 12; ++n)
  keyCodes[`F${n}`] = String.fromCharCode(0xE031 + n - 1);

function keyValue(name) {
  if (keyCodes[name])
    return keyCodes[name];
  if ([...name].length !== 1)
    throw new Error(`no WebDriver code for the key ${name}`);
  return name;
}
