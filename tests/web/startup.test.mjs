// How a start of the page ends when something is wrong: each failure shows
// the desktop viewer's fixed message on the page and in the console, the
// program ends with status 1 and no frame is drawn. The test server changes
// the files or leaves them out, as a user's folder would lack or spoil them;
// the browser without WebGL, or with WebGL 1 only, is a real one started so.
// And how markup that slipped into the page fares under its
// Content-Security-Policy: it runs nothing, and the page starts all the same.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { hangGuards } from './hang-guards.mjs';
import {
  framesDrawn, launchBrowser, openPage, pageDir, pageLines, startServer, tgaFromRgb, waitForFrames,
} from './harness.mjs';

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

// The policy's tag as web/index.html writes it, and the policy as a map of
// directive names to their sources.
const policyTag = /<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"\s*>/i;

function directives(policy) {
  const named = new Map();
  for (const directive of policy.split(';')) {
    const [name, ...sources] = directive.trim().split(/\s+/);
    if (name && !named.has(name.toLowerCase()))
      named.set(name.toLowerCase(), sources.map((source) => source.toLowerCase()));
  }
  return named;
}

test('the page carries its policy first in <head>: scripts of its own site only, none inline, no eval', async () => {
  const shipped = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  const tag = policyTag.exec(shipped);
  assert.ok(tag, 'no Content-Security-Policy tag in index.html');
  // A tag governs only what comes after it: nothing that loads or runs may
  // come before.
  const markup = shipped.replace(/<!--[\s\S]*?-->/g, '');
  const firstGoverned = markup.search(/<(script|style|link)\b/i);
  assert.ok(firstGoverned > markup.search(policyTag), 'a script, style or link comes before the policy');
  const policy = directives(tag[1]);
  const scripts = policy.get('script-src') ?? policy.get('default-src');
  assert.ok(scripts, 'neither script-src nor default-src');
  // Quoted keywords only: a host, a scheme or * would let another site's
  // scripts in.
  for (const source of scripts)
    assert.match(source, /^'[^']+'$/, `script-src allows ${source}`);
  for (const name of ['default-src', 'script-src', 'script-src-elem', 'script-src-attr']) {
    for (const unsafe of ["'unsafe-inline'", "'unsafe-eval'"])
      assert.ok(!(policy.get(name) ?? []).includes(unsafe), `${name} allows ${unsafe}`);
  }

  // And the browser has it as written, in <head>.
  const browser = await browserFor(undefined);
  const { page } = await openPage(browser, server.url);
  try {
    const seen = await page.evaluate(() => {
      const meta = document.querySelector('meta[http-equiv="Content-Security-Policy" i]');
      return meta && { content: meta.content, inHead: meta.parentElement === document.head };
    });
    assert.deepEqual(seen, { content: tag[1], inHead: true });
  } finally {
    await page.close();
  }
});

// Planted by the test server into the page as served: after the policy's
// tag, a script of the site's own that notes each report of the policy and
// the planted image's failure, then an inline script; first in <body>, an
// image that is not there, with its error handler as an attribute. Without
// the tag the same markup runs, as the control that it is planted as meant.
const watcher = `
window.planted = { script: false, handler: false, imageFailed: false, reports: [] };
document.addEventListener('securitypolicyviolation', (event) =>
  planted.reports.push({ directive: event.effectiveDirective, blocked: event.blockedURI }));
addEventListener('error', (event) => {
  if (event.target.id === 'planted-image')
    planted.imageFailed = true;
}, true);
`;
const plantedScript = '<script src="planted-watcher.js"></script><script>planted.script = true;</script>';
const plantedImage = '<img id="planted-image" src="planted-missing.png" onerror="planted.handler = true">';

const plantings = [
  {
    name: 'under the policy, neither an inline script nor an inline handler runs, and the page starts',
    keepPolicy: true, ran: { script: false, handler: false },
    reports: (url) => [
      { directive: 'img-src', blocked: `${url}planted-missing.png` },
      { directive: 'script-src-attr', blocked: 'inline' },
      { directive: 'script-src-elem', blocked: 'inline' },
    ],
  },
  {
    name: 'without the policy, the same inline script and handler run',
    keepPolicy: false, ran: { script: true, handler: true }, reports: () => [],
  },
];

for (const planting of plantings) {
  test(planting.name, async () => {
    const shipped = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
    assert.match(shipped, policyTag);
    assert.match(shipped, /<body[^>]*>/i);
    const html = shipped
      .replace(policyTag, (tag) => (planting.keepPolicy ? tag : '') + plantedScript)
      .replace(/<body[^>]*>/i, (tag) => tag + plantedImage);
    const browser = await browserFor(undefined);
    const { page, pageErrors, url } = await openPage(browser, server.url, {
      'index.html': html, 'planted-watcher.js': watcher, 'planted-missing.png': null,
    });
    try {
      // Started: frames drawn and the lab shown, its editors made.
      await waitForFrames(page, 1);
      await page.waitForFunction(() => !document.getElementById('lab').hidden &&
        window.emboss?.editors?.frag !== undefined && planted.imageFailed, null, { guard: hangGuards.labShown });
      assert.ok(await framesDrawn(page) > 0);
      assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), undefined);
      const { script, handler, reports } = await page.evaluate(() => planted);
      assert.deepEqual({ script, handler }, planting.ran);
      // The planted markup's, and none of the page's own.
      const sorted = [...reports].sort((a, b) => a.directive.localeCompare(b.directive));
      assert.deepEqual(sorted, planting.reports(url));
      // Firefox's driver hears each report as an error of the page, too.
      assert.deepEqual(pageErrors.filter((error) => !/^Error: Content-Security-Policy: /.test(error)), []);
    } finally {
      await page.close();
    }
  });
}
