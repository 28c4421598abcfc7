// How a start of the page ends when something is wrong: each failure shows
// the desktop viewer's fixed message on the page and in the console, the
// program ends with status 1 and no frame is drawn. The test server changes
// the files or leaves them out, as a user's folder would lack or spoil them;
// the browser without WebGL, or with WebGL 1 only, is a real one started so.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { hangGuards } from './hang-guards.mjs';
import { framesDrawn, launchBrowser, openPage, pageLines, startServer, tgaFromRgb } from './harness.mjs';

const noWebGl = 'WebGL 2 nie jest wspierany';
const badImage = 'blad podczas wczytywania tekstury';
const noVert = '** Błąd ładowania pliku *.vert';
const noFrag = '** Błąd ładowania pliku *.frag';
const compileFailed = 'GL_COMPILE_STATUS ERROR!';
const linkFailed = 'GL_LINK_STATUS ERROR!';

const image = tgaFromRgb(8, 8, new Uint8Array(8 * 8 * 3).fill(100));
// The same image as run-length encoded (type 10), which the reader refuses.
const runLengthImage = Buffer.concat([Buffer.from([0, 0, 10]), image.subarray(3)]);
// 16 bits per pixel, which the reader refuses.
const sixteenBitImage = Buffer.concat([image.subarray(0, 16), Buffer.from([16, 0]), image.subarray(18)]);
// The header promises 8 x 8 pixels; the file ends 10 bytes into them.
const truncatedImage = image.subarray(0, 18 + 10);

const failures = [
  { name: 'no WebGL at all', webgl: 'none', lines: [noWebGl] },
  { name: 'WebGL 1 only', webgl: 'webgl1', lines: [noWebGl] },
  { name: 'colour image missing', files: { 'tex0.tga': null }, lines: [badImage] },
  { name: 'bump map missing', files: { 'tex1.tga': null }, lines: [badImage] },
  { name: 'colour image run-length encoded', files: { 'tex0.tga': runLengthImage }, lines: [badImage] },
  { name: 'bump map of 16 bits per pixel', files: { 'tex1.tga': sixteenBitImage }, lines: [badImage] },
  { name: 'colour image shorter than its header says', files: { 'tex0.tga': truncatedImage }, lines: [badImage] },
  { name: 'vertex shader missing', files: { 'emboss_mapping.vert': null }, lines: [noVert] },
  { name: 'fragment shader missing', files: { 'emboss_mapping.frag': null }, lines: [noFrag] },
  { name: 'both shaders missing', files: { 'emboss_mapping.vert': null, 'emboss_mapping.frag': null }, lines: [noVert] },
  { name: 'shaders missing before images', files: { 'emboss_mapping.frag': null, 'tex0.tga': null }, lines: [noFrag] },
  {
    name: 'vertex shader does not compile',
    files: { 'emboss_mapping.vert': 'void main() { gl_Position = notDeclared; }\n' },
    lines: [compileFailed], log: /notDeclared/,
  },
  {
    name: 'fragment shader does not compile',
    files: { 'emboss_mapping.frag': 'precision highp float;\nvoid main() { gl_FragColor = notDeclared; }\n' },
    lines: [compileFailed], log: /notDeclared/,
  },
  {
    // Read by the fragment stage, written by no vertex stage: only the link
    // can find that.
    name: 'program does not link',
    files: {
      'emboss_mapping.frag': 'precision highp float;\nvarying float neverWritten;\n' +
        'void main() { gl_FragColor = vec4(neverWritten); }\n',
    },
    lines: [linkFailed], log: /neverWritten/,
  },
];

// One browser for each kind of WebGL the failures ask for, started when
// first needed: each test has a page of its own, and the server gives each
// page its own files.
let server;
const browsers = new Map();
before(async () => {
  server = await startServer();
});
after(async () => {
  try {
    // A launch that failed has ended what it started.
    for (const launched of browsers.values())
      await launched.then((browser) => browser.close(), () => {});
  } finally {
    server?.close();
  }
});

function browserFor(webgl) {
  if (!browsers.has(webgl))
    browsers.set(webgl, launchBrowser({ webgl }));
  return browsers.get(webgl);
}

for (const failure of failures) {
  test(failure.name, async () => {
    const browser = await browserFor(failure.webgl);
    const { page, consoleMessages, pageErrors } = await openPage(browser, server.url, failure.files);
    try {
      await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, null,
        { guard: hangGuards.failedStartUp });
      assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '1');
      const lines = await pageLines(page);
      const logged = consoleMessages.filter((m) => m.type === 'log').map((m) => m.text);
      if (failure.log) {
        // The fixed first line, then the driver's log, which names the fault.
        assert.equal(lines[0], failure.lines[0]);
        assert.match(lines.slice(1).join('\n'), failure.log);
        assert.equal(logged[0], failure.lines[0]);
        assert.match(logged.slice(1).join('\n'), failure.log);
      } else {
        assert.deepEqual(lines, failure.lines);
        assert.deepEqual(logged, failure.lines);
      }
      assert.deepEqual(pageErrors, []);
      assert.equal(await framesDrawn(page), 0);
      if (failure.webgl) {
        // The browser is the one the case names: WebGL 1 there, or nothing.
        const hasWebGl1 = await page.evaluate(() => document.createElement('canvas').getContext('webgl') !== null);
        assert.equal(hasWebGl1, failure.webgl === 'webgl1', 'WebGL 1 in the browser');
      }
    } finally {
      await page.close();
    }
  });
}

