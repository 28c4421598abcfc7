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
// WebKitGTK has no switch or capability for the language: it gives the page
// the name of its process's locale (LC_CTYPE as setlocale reports it, "C"
// and "POSIX" read as en-US) as navigator.language and navigator.languages
// (that one alone), Accept-Language and Intl's default locale. A locale that
// glibc lacks fails to set and leaves C, and C.UTF-8, often the only one a
// machine or a container has, gives "C". So the browser gets LOCPATH, a
// folder of the adapter's own where C.UTF-8's files stand under the name
// the language asks for (pl_PL.UTF-8 for pl-PL), and LC_ALL that name:
// WebKit reads the language from the name, and its own messages follow it
// (a field's validationMessage, where WebKitGTK has a translation), while
// the C libraries under it keep C.UTF-8's ways with numbers and letters.
// LANGUAGE is taken away: it would pick the messages' language instead.
//
// Classic WebDriver cannot read the console: the test server puts a
// recorder first in the page (needsConsoleRecorder), and every call to the
// page brings consoleMessages and pageErrors up to date from it. WebGL's own
// warnings go to the Web Inspector, not to the page's script, so there a
// check for no complaint from WebGL rests on gl.getError(). The WebDriver
// screenshot of an element comes back partly black here: the tests read the
// canvas with readPixels instead.
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { driverMessageSeconds, hangGuards, milliseconds } from '../hang-guards.mjs';
import { pointer, refusePrefs, splitChord, startDisplay, startTracked } from './shared.mjs';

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

// glibc's own C.UTF-8, whose files stand in for the language's locale.
const cUtf8 = process.env.EMBOSS_C_UTF8_LOCALE ?? '/usr/lib/locale/C.utf8';

// The locale's name for `language`, a BCP 47 tag of a language and maybe a
// region ("pl-PL", "en"): all that a POSIX locale's name can say.
function localeName(language) {
  const tag = /^([a-z]{2,3})(?:-([A-Z]{2}))?$/.exec(language);
  if (!tag)
    throw new Error(`WebKit takes its language from a locale's name, which cannot say ${language}: ` +
      'a language and maybe a region, as pl-PL');
  return `${tag[1]}${tag[2] ? `_${tag[2]}` : ''}.UTF-8`;
}

// A folder for LOCPATH with the locale for `language` in it, and its name.
function localeFolder(language) {
  const name = localeName(language);
  if (!fs.existsSync(path.join(cUtf8, 'LC_CTYPE')))
    throw new Error(`no C.UTF-8 locale at ${cUtf8} (EMBOSS_C_UTF8_LOCALE names another), for WebKit's language`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'emboss-webkit-locale-'));
  // Removed with the browser, or with the test file if it never closes.
  const remove = () => {
    process.off('exit', remove);
    fs.rmSync(folder, { recursive: true, force: true });
  };
  process.on('exit', remove);
  fs.symlinkSync(cUtf8, path.join(folder, name));
  return { folder, name, remove };
}

export async function launchBrowser({ webgl, scale = 1, language = 'en-US', args = [], prefs = {} } = {}) {
  refusePrefs('WebKit', prefs);
  const locale = localeFolder(language);
  let display;
  try {
    display = await startDisplay(scale);
  } catch (error) {
    locale.remove();
    throw error;
  }
  const port = await freePort();
  const env = {
    ...process.env, DISPLAY: display.name, GDK_BACKEND: 'x11', GDK_SCALE: String(scale),
    LOCPATH: locale.folder, LC_ALL: locale.name,
  };
  delete env.WAYLAND_DISPLAY;
  delete env.LANGUAGE;
  if (webgl === 'webgl1')
    env.MESA_GLES_VERSION_OVERRIDE = '2.0';
  // Its own process group: MiniBrowser and WebKit's processes, started by
  // the driver, end with it.
  const driver = startTracked(driverPath, [`--port=${port}`], { env, group: true });
  const base = `http://127.0.0.1:${port}`;
  const stop = async () => {
    try {
      await driver.end();
      await display.close();
    } finally {
      locale.remove();
    }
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
    // Under the X pointer: with no window manager on the virtual display,
    // X gives the keyboard's focus to the window under the pointer, and a
    // window without it has a page without it. Elsewhere Tab still moves
    // document.activeElement, but no element matches :focus or
    // :focus-visible and document.hasFocus() is false.
    const size = 600;
    await command('POST', '/window/rect',
      { x: pointer.x - size / 2, y: pointer.y - size / 2, width: size, height: size });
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
