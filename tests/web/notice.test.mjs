// The page's NOTICE.txt (web/notice.mjs): every package esbuild bundled
// gets its licence in full, once, and a package without a licence file
// stops the build instead of shipping the page without its notice. No
// browser: the packages are a small node_modules made for each test.
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { bundledPackages, noticeText, packageFolder } from '../../web/notice.mjs';

test('a bundled file is traced to the package it came from', () => {
  const cases = [
    ['node_modules/crelt/index.js', 'node_modules/crelt'],
    ['node_modules/@codemirror/view/dist/index.js', 'node_modules/@codemirror/view'],
    ['node_modules/a/node_modules/@b/c/lib/x.js', 'node_modules/a/node_modules/@b/c'],
    ['page.js', null],
    ['lab.js', null],
  ];
  for (const [input, folder] of cases)
    assert.equal(packageFolder(input), folder, input);
});

function withPackages(packages, body) {
  const base = mkdtempSync(join(tmpdir(), 'notice-'));
  try {
    for (const { name, version, licence, declared } of packages) {
      const folder = join(base, 'node_modules', name);
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, 'package.json'), JSON.stringify({ name, version, license: declared }));
      if (licence)
        writeFileSync(join(folder, licence.file), licence.text);
    }
    return body(base);
  } finally {
    rmSync(base, { recursive: true, force: true });
  }
}

const inputs = (...paths) => ({ inputs: Object.fromEntries(paths.map((path) => [path, {}])) });

test('each bundled package is listed once, by name and version, with its licence in full', () => {
  const packages = [
    { name: 'style-mod', version: '4.1.5', licence: { file: 'LICENSE', text: 'style-mod: MIT, in full\n' } },
    { name: '@codemirror/view', version: '6.44.3', licence: { file: 'LICENSE.md', text: 'view: MIT, in full\n' } },
    { name: 'unused', version: '1.0.0', licence: { file: 'COPYING', text: 'never bundled\n' } },
  ];
  withPackages(packages, (base) => {
    const metafile = inputs('page.js', 'node_modules/@codemirror/view/dist/index.js',
      'node_modules/style-mod/src/style-mod.js', 'node_modules/@codemirror/view/dist/other.js');
    const listed = bundledPackages(metafile, base);
    assert.deepEqual(listed.map(({ name }) => name), ['@codemirror/view 6.44.3', 'style-mod 4.1.5']);

    const compiler = join(base, 'compiler-licence');
    writeFileSync(compiler, 'the compiler: MIT, in full\n');
    const text = noticeText([{ name: 'Emscripten', file: compiler }, ...listed]);
    const sections = text.split(/^==== (.*) ====$/m).slice(1);
    assert.deepEqual(sections.filter((_, i) => i % 2 === 0), ['Emscripten', '@codemirror/view 6.44.3', 'style-mod 4.1.5']);
    assert.deepEqual(sections.filter((_, i) => i % 2 === 1).map((body) => body.trim()),
      ['the compiler: MIT, in full', 'view: MIT, in full', 'style-mod: MIT, in full']);
  });
});

test('a bundled package without a licence file stops the build, named', () => {
  const packages = [
    { name: 'crelt', version: '1.0.7', licence: { file: 'LICENSE', text: 'MIT\n' } },
    { name: 'no-licence', version: '0.1.0', licence: { file: 'README.md', text: 'no licence here\n' } },
  ];
  withPackages(packages, (base) => {
    assert.throws(() => bundledPackages(inputs('node_modules/crelt/index.js', 'node_modules/no-licence/index.js'), base),
      /node_modules\/no-licence has no licence file/);
  });
});

// A package that declares its licence only in package.json takes the text
// written out for it, if that names the same licence.
test('a package without a licence file takes the one written out for it, when it names the same licence', () => {
  const packages = [
    { name: '@scope/parser', version: '7.0.1', declared: 'ISC', licence: { file: 'README.md', text: 'no licence here\n' } },
    { name: 'relicensed', version: '2.0.0', declared: 'MIT' },
  ];
  withPackages(packages, (base) => {
    const licences = join(base, 'licences');
    mkdirSync(licences);
    writeFileSync(join(licences, '@scope__parser.txt'), 'ISC License\n\nCopyright (c) Someone\n');
    writeFileSync(join(licences, 'relicensed.txt'), 'ISC License\n\nCopyright (c) Someone Else\n');
    const listed = bundledPackages(inputs('node_modules/@scope/parser/index.js'), base, licences);
    assert.deepEqual(listed, [{ name: '@scope/parser 7.0.1', file: join(licences, '@scope__parser.txt') }]);
    assert.throws(() => bundledPackages(inputs('node_modules/relicensed/index.js'), base, licences),
      /relicensed\.txt is the ISC License, but relicensed declares MIT/);
  });
});

test('the page\'s own written-out licences name what their packages declare', () => {
  const parser = bundledPackages(inputs('node_modules/@shaderfrog/glsl-parser/index.js'),
    fileURLToPath(new URL('../../web', import.meta.url)));
  assert.equal(parser.length, 1);
  assert.match(parser[0].name, /^@shaderfrog\/glsl-parser /);
});
