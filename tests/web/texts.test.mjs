// The page's words in English and Polish (web/texts/), without a browser:
// the two languages hold the same texts, made with the same values; every
// key the page names is there; and a Polish text is not the English one
// left untranslated. language.test.mjs checks the page itself in both.
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

import { experiments } from '../../web/experiments.js';
import { languages, preferredLanguage, wordsIn } from '../../web/language.js';
import { phrase } from '../../web/phrase.js';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../web');

// Key to entry, arrays by index: 'inspector.faces.0'.
function flatten(entry, prefix = '', into = new Map()) {
  if (entry !== null && typeof entry === 'object') {
    for (const [key, value] of Object.entries(entry))
      flatten(value, prefix ? `${prefix}.${key}` : key, into);
  } else {
    into.set(prefix, entry);
  }
  return into;
}

// A function's parameters as its source names them: "(file, size) =>".
function parameters(fn) {
  const source = fn.toString();
  const list = /^\s*(?:\(([^)]*)\)|(\w+))\s*=>/.exec(source);
  assert.ok(list, `not an arrow function: ${source.slice(0, 60)}`);
  return (list[1] ?? list[2]).split(',').map((name) => name.trim()).filter(Boolean);
}

const english = flatten(languages.en);
const polish = flatten(languages.pl);

test('both languages have the same keys, each text made with the same values', () => {
  assert.deepEqual([...polish.keys()].sort(), [...english.keys()].sort());
  for (const [key, entry] of english) {
    const other = polish.get(key);
    assert.equal(typeof other, typeof entry, key);
    if (typeof entry === 'function')
      assert.deepEqual(parameters(other), parameters(entry), key);
  }
});

// Texts that are the same words in both: units, a GLSL type's name.
const sameInBoth = new Set(['saved.kilobytes', 'values.sampler']);

test('no Polish text is the English one left as it was', () => {
  // A list where the text joins one, a number elsewhere (a number reads as
  // a string too).
  const sample = (name) => (['faces', 'items'].includes(name) ? ['a', 'b'] : 1.5);
  const made = (entry) => (typeof entry === 'function' ? entry(...parameters(entry).map(sample)) : entry);
  const untranslated = [...english].filter(([key, entry]) => !sameInBoth.has(key) && made(entry) === made(polish.get(key)));
  assert.deepEqual(untranslated.map(([key]) => key), []);
});

// Every key named in the page's HTML (data-text and data-text-NAME) and
// scripts (phrase('...') with a literal key), and the ones the scripts make
// from parts.
function keysNamed() {
  const html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const keys = [...html.matchAll(/data-text(?:-[\w-]+)?="([^"]+)"/g)].map((m) => m[1]);
  for (const file of fs.readdirSync(web).filter((name) => name.endsWith('.js'))) {
    const source = fs.readFileSync(path.join(web, file), 'utf8');
    keys.push(...[...source.matchAll(/phrase\(\s*'([^'$]+)'/g)].map((m) => m[1]));
    keys.push(...[...source.matchAll(/phrase\(\s*[^'(),]+\?\s*'([^']+)'\s*:\s*'([^']+)'/g)].flatMap((m) => [m[1], m[2]]));
  }
  for (const { key } of experiments)
    keys.push(`experiments.${key}.title`, `experiments.${key}.look`);
  for (let face = 0; face < 6; ++face)
    keys.push(`inspector.faces.${face}`);
  return [...new Set(keys)];
}

test('every text the page names is in both languages, and no text is unused', () => {
  const named = keysNamed();
  assert.ok(named.length > 100, `only ${named.length} keys found: the search for them is broken`);
  for (const language of ['en', 'pl']) {
    const texts = flatten(languages[language]);
    assert.deepEqual(named.filter((key) => !texts.has(key)), [], language);
  }
  // The editors' words are CodeMirror's, the language names the switch's.
  const unused = [...english.keys()].filter((key) => !named.includes(key) && !key.startsWith('editor.') &&
    key !== 'languageName');
  assert.deepEqual(unused, []);
});

test('a phrase is made with its values, in either language; phrases inside phrases too', () => {
  const size = phrase('saved.megabytes', 1.25);
  const cases = [
    ['en', phrase('saved.stageTooLarge', 'emboss_mapping.vert', size, phrase('saved.kilobytes', 1024)),
      'emboss_mapping.vert is 1.3 MB; the page takes a shader of up to 1024 KB.'],
    ['pl', phrase('saved.stageTooLarge', 'emboss_mapping.vert', size, phrase('saved.kilobytes', 1024)),
      'emboss_mapping.vert ma 1,3 MB; strona przyjmuje shader do 1024 KB.'],
    ['pl', phrase('inspector.mirrored', [phrase('inspector.faces.0'), phrase('inspector.faces.5')]),
      'Ściany odbite lustrzanie (w = −1, obrysowane na biało): przednia (+z), prawa (+x).'],
    // Polish counts: 2–4 (but 12–14) take "znaki", the rest "znaków".
    ['pl', phrase('values.tooMuchCode', 'a.frag', 8002, 8000),
      'a.frag ma 8002 znaki kodu poza komentarzami; parser GLSL strony czyta do 8000 znaków, więc można pokazać ' +
      'tylko obraz.'],
    ['pl', phrase('values.tooMuchCode', 'a.frag', 8012, 8001),
      'a.frag ma 8012 znaków kodu poza komentarzami; parser GLSL strony czyta do 8001 znaków, więc można pokazać ' +
      'tylko obraz.'],
    ['en', phrase('controls.angleShown', 123.45), '123.45°'],
    ['pl', phrase('controls.angleShown', 123.45), '123,45°'],
    // Text that is not a phrase (the driver's, the student's) stays as it is.
    ['pl', 'ERROR: 0:12: syntax error', 'ERROR: 0:12: syntax error'],
    ['en', null, ''],
  ];
  for (const [language, message, words] of cases)
    assert.equal(wordsIn(language, message), words, `${language} ${JSON.stringify(message)}`);
  assert.throws(() => wordsIn('en', phrase('lab.noSuchText')), /no text lab\.noSuchText/);
  assert.throws(() => wordsIn('en', phrase('lab')), /no text lab/, 'a group of texts is not a text');
});

test("the browser's preferred languages pick Polish or English", () => {
  const cases = [
    [['pl-PL'], 'pl'], [['pl'], 'pl'], [['PL-pl', 'en'], 'pl'], [['en-US'], 'en'], [['en-GB', 'pl'], 'en'],
    [['de-DE', 'pl-PL'], 'pl'], [['de-DE', 'fr'], 'en'], [[], 'en'], [['plx'], 'en'], [['constructor'], 'en'],
  ];
  for (const [preferred, language] of cases)
    assert.equal(preferredLanguage(preferred), language, preferred.join(','));
});
