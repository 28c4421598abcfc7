// The page in a real browser for the tests: a static server over the built
// page (build-web/, or EMBOSS_WEB_DIR), the browser EMBOSS_BROWSER names
// (chromium, the default, firefox or webkit; one adapter each in engines/),
// and helpers that read the program's state and frames.
//
// Every engine's adapter offers the same small interface, which the tests
// use through the functions below:
//   launchBrowser({ webgl, scale, language, args, prefs })
//       -> { newPage(), close() }
//     webgl: undefined (the engine's normal WebGL), 'none' (no WebGL at all)
//            or 'webgl1' (WebGL 1 only, no WebGL 2); every engine honours
//            both, each in its own way (see its adapter);
//     scale: the device pixel ratio, 1 by default; every engine honours it
//            as it would render for a high-density screen (Chromium's
//            deviceScaleFactor, Firefox's layout.css.devPixelsPerPx,
//            WebKitGTK's GDK_SCALE);
//     language: the browser's preferred language, a BCP 47 tag ('pl-PL'),
//            'en-US' by default: every engine gives the page that tag as
//            navigator.language, as navigator.languages (it alone) and as
//            the Accept-Language header (Chromium's context locale,
//            Firefox's intl.accept_languages, WebKitGTK's process locale);
//            Intl's default locale follows it in Chromium and WebKit, and
//            in Firefox only where a translation of Firefox into it is
//            installed (else en-US). Left to itself each engine would take
//            the machine's language, or in WebKitGTK "C" under C.UTF-8:
//            hence the default, for tests that read the page in English.
//            WebKit takes a language and maybe a region only, and refuses
//            any other tag;
//     args:  further command-line arguments for the engine itself;
//     prefs: Firefox's preferences (about:config's names to values), set
//            over the adapter's own; Chromium and WebKit have nothing of
//            the kind and refuse any, rather than run without them.
//   newPage() -> a blank page with goto(url), evaluate(fn, arg),
//     waitForFunction(fn, arg, { timeout }) (timeout in ms, always given),
//     title(), keyboard.press(key) (Playwright's key names, "Shift+Q" for a
//     chord), waitForTimeout(ms), close(); consoleMessages ({ type, text },
//     types as Playwright names them: 'log', 'warning', 'error', ...) and
//     pageErrors (uncaught errors as text), kept up to date as the page
//     runs; and native, the driver's own page object, for a script that
//     needs one engine's extras.
//   needsConsoleRecorder: the driver cannot hear the console, and the
//     server puts a recorder of it first in the page, as a script of the
//     server's own (/console-recorder.js): the page's Content-Security-Policy
//     lets no inline script run.
//
// The server also serves axe-core's axe.min.js, as installed with the
// tests' packages, at axeScriptPath (/axe.min.js), to every page at the same
// address: a script of the page's own site, which its policy lets a test
// add to it (accessibility.mjs does).
//
// The tests reach a browser and its pages through launchBrowser and
// openPage below, which hold the launch and every call to a page to a hang
// guard (hang-guards.mjs) and log how long each took. A page from openPage
// waits with waitForFunction(fn, arg, { guard }) in place of a timeout, and
// with waitForPromise(fn, arg, { guard }) for a promise that fn makes in
// the page.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { guarded, hangGuards } from './hang-guards.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const pageDir = path.resolve(process.env.EMBOSS_WEB_DIR ?? path.join(root, 'build-web'));

export const engines = ['chromium', 'firefox', 'webkit'];
export const engineName = process.env.EMBOSS_BROWSER || 'chromium';
if (!engines.includes(engineName))
  throw new Error(`EMBOSS_BROWSER=${engineName}: the tests know ${engines.join(', ')}`);
const engine = await import(`./engines/${engineName}.mjs`);

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// Put first in the page's <head> for an engine whose driver cannot read the
// console: it keeps what the page writes there and what it throws, for the
// adapter to take with its next call to the page. A file from the page's
// own site, which its policy lets run, as it would no inline script.
const consoleRecorderPath = '/console-recorder.js';
const consoleRecorder = `(() => {
  const messages = [], errors = [];
  const types = { log: 'log', info: 'info', warn: 'warning', error: 'error', debug: 'debug' };
  for (const [name, type] of Object.entries(types)) {
    const original = console[name];
    console[name] = function (...args) {
      messages.push({ type, text: args.map(String).join(' ') });
      return original.apply(this, args);
    };
  }
  addEventListener('error', (event) => errors.push(String(event.error ?? event.message)));
  addEventListener('unhandledrejection', (event) => errors.push(String(event.reason)));
  window.__pageRecord = { take: () => ({ messages: messages.splice(0), errors: errors.splice(0) }) };
})();
`;

// axe-core's script, found and read when a page asks for it: from the
// tests' own packages, not from the page's folder, so no page's files
// change it; and only then, so that the tests that use no axe run without it.
export const axeScriptPath = '/axe.min.js';
const require = createRequire(import.meta.url);

// The page's HTML with `script` put first in its <head>, to run before
// anything of the page's own.
export function withFirstInHead(html, script) {
  const text = html.toString();
  const head = /<head[^>]*>/i.exec(text);
  const at = head ? head.index + head[0].length : 0;
  return text.slice(0, at) + script + text.slice(at);
}

// Servers by their address, for openPage.
const servers = new Map();

// Serves pageDir as any static server would, and each page the tests open
// under its own prefix, /page/N/, where the run-time files the test changes
// stand in for the built ones or are missing (the browsers' drivers cannot
// all change a request on its way). Nothing is cached, so no page sees
// another's files.
export async function startServer() {
  const pages = new Map();
  const server = http.createServer((request, response) => {
    const fail = (status) => {
      response.writeHead(status);
      response.end();
    };
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    } catch {
      fail(400);
      return;
    }
    // One address for every page's recorder and for axe, which no page's
    // files change.
    if (name === consoleRecorderPath) {
      response.writeHead(200, { 'Content-Type': types['.js'], 'Cache-Control': 'no-store' });
      response.end(consoleRecorder);
      return;
    }
    if (name === axeScriptPath) {
      let file;
      try {
        file = require.resolve('axe-core/axe.min.js');
      } catch {
        fail(404);
        return;
      }
      fs.readFile(file, (error, data) => {
        if (error) {
          fail(500);
          return;
        }
        response.writeHead(200, { 'Content-Type': types['.js'], 'Cache-Control': 'no-store' });
        response.end(data);
      });
      return;
    }
    let files = {};
    const prefix = /^\/page\/(\d+)(\/.*)$/.exec(name);
    if (prefix) {
      files = pages.get(prefix[1]);
      name = prefix[2];
      if (!files) {
        fail(404);
        return;
      }
    }
    if (name.endsWith('/'))
      name += 'index.html';
    const send = (data) => {
      response.writeHead(200, {
        'Content-Type': types[path.extname(name)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(name === '/index.html' && engine.needsConsoleRecorder
        ? withFirstInHead(data, `<script src="${consoleRecorderPath}"></script>`) : data);
    };
    const standIn = files[name.slice(1)];
    if (standIn === null) {
      fail(404);
    } else if (standIn !== undefined) {
      send(standIn);
    } else {
      // An encoded "../" survives the URL's own clean-up; nothing outside
      // the page's folder is served.
      const file = path.join(pageDir, name);
      fs.readFile(file.startsWith(pageDir + path.sep) ? file : '', (error, data) => (error ? fail(404) : send(data)));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  // The address under which the page sees `files`.
  const pageWith = (files) => {
    const id = String(pages.size + 1);
    pages.set(id, files);
    return `${url}page/${id}/`;
  };
  servers.set(url, pageWith);
  return {
    url,
    close: () => {
      servers.delete(url);
      server.close();
    },
  };
}

// A browser of the chosen engine; see the interface above.
export function launchBrowser(options = {}) {
  return guarded(hangGuards.browserLaunch, () => engine.launchBrowser(options));
}

// One server and one browser (launched with `options`) for all the tests of
// a file: filled in before the first, closed after the last.
export function sharedBrowser(options = {}) {
  const shared = {};
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser(options);
  });
  after(async () => {
    try {
      await shared.browser?.close();
    } finally {
      shared.server?.close();
    }
  });
  return shared;
}

// Opens the page that the server at `url` serves, with `files` standing in
// for its run-time files (name to bytes or text, or null for a file the
// server does not have), and records what reaches the console. `url` is the
// address under which this page alone sees those files; the page is opened
// at it with `fragment` ("#..."), if given, as a link would open it.
export async function openPage(browser, url, files = {}, { fragment = '' } = {}) {
  const pageWith = servers.get(url);
  if (!pageWith)
    throw new Error(`no test server at ${url}`);
  const page = guardedPage(await guarded(hangGuards.browserCommand, () => browser.newPage()));
  const pageUrl = pageWith(files);
  await page.goto(pageUrl + fragment);
  return { page, consoleMessages: page.consoleMessages, pageErrors: page.pageErrors, url: pageUrl };
}

// An adapter's page with each call held to its hang guard.
function guardedPage(page) {
  const command = (call) => (...args) => guarded(hangGuards.browserCommand, () => call(...args));
  return {
    consoleMessages: page.consoleMessages,
    pageErrors: page.pageErrors,
    native: page.native,
    goto: (url) => guarded(hangGuards.pageLoad, () => page.goto(url)),
    evaluate: command(page.evaluate),
    title: command(page.title),
    keyboard: { press: command(page.keyboard.press) },
    close: command(page.close),
    waitForFunction: (fn, arg, { guard }) =>
      guarded(guard, (timeout) => page.waitForFunction(fn, arg, { timeout })),
    waitForPromise: (fn, arg, { guard }) => guarded(guard, () => page.evaluate(fn, arg)),
    waitForTimeout: (ms) => page.waitForTimeout(ms),
  };
}

// The lines the program has printed on the page.
export async function pageLines(page) {
  const text = await page.evaluate(() => document.getElementById('output').textContent);
  return text.split('\n').filter((line, i, all) => line !== '' || i < all.length - 1);
}

// WebGL's error flags, which nothing in the program reads and so hold the
// first refused call of each kind since the start: 0 (NO_ERROR) if none.
export function glError(page) {
  return page.evaluate(() => Module.ctx.getError());
}

export function framesDrawn(page) {
  return page.evaluate(() => Module.ccall('webFramesDrawn', 'number'));
}

// Frames drawn and the spin angle, read in one go between two frames.
export function spinState(page) {
  return page.evaluate(() => ({
    frames: Module.ccall('webFramesDrawn', 'number'),
    angle: Module.ccall('webSpinAngle', 'number'),
  }));
}

// The angle after n frames from `from` (0 by default), in the program's
// arithmetic (src/spin.cpp): the step added in double, rounded once to
// float, wrapping at 360.
export function angleAfter(frames, from = 0) {
  let a = from;
  for (let i = 0; i < frames; ++i) {
    a = Math.fround(a + 0.05);
    if (a >= 360)
      a = Math.fround(a - 360);
  }
  return a;
}

function framesAtLeast(n) {
  return typeof Module !== 'undefined' && Module.calledRun && Module.ccall('webFramesDrawn', 'number') >= n;
}

// Until the page, since it was opened, has drawn `count` frames.
export async function waitForFrames(page, count, guard = hangGuards.firstFrames) {
  await page.waitForFunction(framesAtLeast, count, { guard });
}

// Until a page that draws has drawn `count` frames more than `since`, by
// default than now.
export async function waitForMoreFrames(page, count, since) {
  const from = since ?? await framesDrawn(page);
  await page.waitForFunction(framesAtLeast, from + count, { guard: hangGuards.moreFrames });
}

// Until `count` of the browser's animation frames have begun in the page.
// The program asks for each of its frames as one (Emscripten's GLUT), so
// by then it has had as many chances to draw, however fast the machine.
export async function waitForAnimationFrames(page, count) {
  await page.waitForPromise((n) => new Promise((resolve) => {
    let left = n;
    const next = () => (--left > 0 ? requestAnimationFrame(next) : resolve());
    requestAnimationFrame(next);
  }), count, { guard: hangGuards.animationFrames });
}

// Stops the animation, draws the frame at `degrees` and reads it back before
// the browser gets the drawing buffer: { width, height, rgb } with rows top
// first, three bytes a pixel, as the desktop render tests hold frames.
export function frameAt(page, degrees) {
  return frameDrawnBy(page, (angle) => Module.ccall('webDrawFrameAt', null, ['number'], [angle]), degrees);
}

// Runs draw(arg) in the page, which must draw a frame there and then, as a
// click on one of the page's controls does, and reads that frame back in
// the same task, before the browser takes the drawing buffer (which it then
// clears): as frameAt gives it. draw is sent as its source text, so it may
// use nothing of the test's own scope.
export async function frameDrawnBy(page, draw, arg) {
  // One function of both, made here: the page's Content-Security-Policy
  // lets nothing there turn text into code, and WebKit holds to that even
  // a script that its driver runs.
  const drawAndRead = new Function('value', `(${draw})(value);\nreturn (${readFrame})();`);
  const { width, height, rgba } = await page.evaluate(drawAndRead, arg ?? null);
  return fromRgba(width, height, Buffer.from(rgba, 'base64'), true);
}

// In the page: the frame in the drawing buffer.
function readFrame() {
  const gl = Module.ctx;
  const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
  const pixels = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  // As text: an array of numbers this long crosses to node very slowly.
  let text = '';
  for (let i = 0; i < pixels.length; i += 0x8000)
    text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
  return { width: w, height: h, rgba: btoa(text) };
}

// A PNG decoded by the browser itself, colours as stored. From a Blob: the
// page's policy lets it fetch nothing but its own site's files.
export async function loadPng(page, file) {
  const base64 = fs.readFileSync(file).toString('base64');
  const { width, height, rgba } = await page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    let text = '';
    for (let i = 0; i < image.data.length; i += 0x8000)
      text += String.fromCharCode(...image.data.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, rgba: btoa(text) };
  }, base64);
  return fromRgba(width, height, Buffer.from(rgba, 'base64'), false);
}

function fromRgba(width, height, rgba, bottomRowFirst) {
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const from = bottomRowFirst ? height - 1 - y : y;
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c)
        rgb[(y * width + x) * 3 + c] = rgba[(from * width + x) * 4 + c];
    }
  }
  return { width, height, rgb, at: (x, y, c) => rgb[(y * width + x) * 3 + c] };
}

// An uncompressed true-colour TGA of the reader's kind, from RGB rows: 24
// bits a pixel, or 32 with an opaque alpha.
export function tgaFromRgb(width, height, rgb, bitsPerPixel = 24) {
  const header = Buffer.from([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    width & 255, width >> 8, height & 255, height >> 8, bitsPerPixel, 0]);
  const bytes = bitsPerPixel / 8;
  const pixels = Buffer.alloc(width * height * bytes, 255);
  for (let i = 0; i < width * height; ++i) {
    pixels[i * bytes] = rgb[i * 3 + 2];
    pixels[i * bytes + 1] = rgb[i * 3 + 1];
    pixels[i * bytes + 2] = rgb[i * 3];
  }
  return Buffer.concat([header, pixels]);
}
