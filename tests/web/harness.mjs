// The page in a real browser for the tests: a static server over the built
// page (build-web/, or EMBOSS_WEB_DIR), Debian's chromium driven headless by
// playwright-core, and helpers that read the program's state and frames.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const pageDir = path.resolve(process.env.EMBOSS_WEB_DIR ?? path.join(root, 'build-web'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

// Serves pageDir as any static server would; the tests change what a file
// holds, or take it away, with page.route.
export async function startServer() {
  const server = http.createServer((request, response) => {
    let file = path.join(pageDir, decodeURIComponent(new URL(request.url, 'http://page').pathname));
    if (file.endsWith('/'))
      file += 'index.html';
    // An encoded "../" survives the URL's own clean-up; nothing outside the
    // page's folder is served.
    const inside = file.startsWith(pageDir + path.sep);
    fs.readFile(inside ? file : '', (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Debian's chromium, else Ubuntu's snap of it or Google Chrome (which hosted
// CI runners carry), else the browser EMBOSS_CHROMIUM names.
const browserPaths = ['/usr/bin/chromium', '/snap/bin/chromium', '/usr/bin/google-chrome'];

function browserPath() {
  return process.env.EMBOSS_CHROMIUM ?? browserPaths.find((file) => fs.existsSync(file)) ?? browserPaths[0];
}

// Without a GPU WebGL runs on SwiftShader, which Chrome 144 and later use
// only when asked: the tests load nothing but our own page.
export function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: browserPath(),
    args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', ...extraArgs],
  });
}

// One server and one browser for all the tests of a file: filled in before
// the first, closed after the last.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// Opens the page with `files` standing in for its run-time files (name to
// bytes or text, or null for a file the server does not have) and records
// what reaches the console.
export async function openPage(browser, url, files = {}) {
  const page = await browser.newPage({ viewport: { width: 600, height: 600 }, deviceScaleFactor: 1 });
  const consoleMessages = [];
  const pageErrors = [];
  page.on('console', (message) => consoleMessages.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  for (const [name, body] of Object.entries(files)) {
    await page.route(url + name, (route) =>
      body === null ? route.fulfill({ status: 404 }) : route.fulfill({ status: 200, body }));
  }
  await page.goto(url);
  return { page, consoleMessages, pageErrors };
}

// The lines the program has printed on the page.
export async function pageLines(page) {
  const text = await page.locator('#output').textContent();
  return text.split('\n').filter((line, i, all) => line !== '' || i < all.length - 1);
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

export async function waitForFrames(page, count) {
  await page.waitForFunction((n) => typeof Module !== 'undefined' && Module.calledRun &&
    Module.ccall('webFramesDrawn', 'number') >= n, count, { timeout: 20000 });
}

// Stops the animation, draws the frame at `degrees` and reads it back before
// the browser gets the drawing buffer: { width, height, rgb } with rows top
// first, three bytes a pixel, as the desktop render tests hold frames.
export async function frameAt(page, degrees) {
  const { width, height, rgba } = await page.evaluate((angle) => {
    Module.ccall('webDrawFrameAt', null, ['number'], [angle]);
    const gl = Module.ctx;
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    // As text: an array of numbers this long crosses to node very slowly.
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000)
      text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: w, height: h, rgba: btoa(text) };
  }, degrees);
  return fromRgba(width, height, Buffer.from(rgba, 'base64'), true);
}

// A PNG decoded by the browser itself, colours as stored.
export async function loadPng(page, file) {
  const base64 = fs.readFileSync(file).toString('base64');
  const { width, height, rgba } = await page.evaluate(async (data) => {
    const blob = await (await fetch('data:image/png;base64,' + data)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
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
