// The page in Polish and in English, as the browser's preferred language
// picks it and as the switch on the page changes it: every word the page
// writes itself in the one language, none of the other left over, the
// editors, the pair and the picture unchanged by a switch, and the choice
// kept. The program's own lines stay as it prints them in either.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { languages } from '../../web/language.js';
import { frameAt, launchBrowser } from './harness.mjs';
import { hangGuards } from './hang-guards.mjs';
import { everyPartInUse, labShown, labState, openLabPage, sameFrame } from './lab-page.mjs';

// One browser for each preferred language, launched when first needed.
const browsers = new Map();
const browserPreferring = (language) => {
  if (!browsers.has(language))
    browsers.set(language, launchBrowser({ language }));
  return browsers.get(language);
};
after(async () => {
  for (const browser of browsers.values())
    await (await browser.catch(() => null))?.close();
});

// The words of a language's texts, lower case, outside `code`: each text
// made with sample values, which add no words of their own.
function wordsOf(texts) {
  const words = new Set();
  const visit = (entry) => {
    if (typeof entry === 'function')
      entry = entry(...Array.from({ length: entry.length }, (_, i) => (i === 0 && /faces|items/.test(entry) ? [] : 1)));
    if (entry !== null && typeof entry === 'object') {
      Object.values(entry).forEach(visit);
      return;
    }
    String(entry).split('`').filter((_, i) => i % 2 === 0)
      .forEach((part) => part.toLowerCase().match(/\p{L}+/gu)?.forEach((word) => words.add(word)));
  };
  visit(texts);
  return words;
}

// The words one language has and the other does not: one of them on a
// page in the other language is a text left untranslated.
const english = wordsOf(languages.en), polish = wordsOf(languages.pl);
const onlyIn = { en: [...english].filter((w) => !polish.has(w)), pl: [...polish].filter((w) => !english.has(w)) };

// In the page: the words the page writes in its own language, lower case:
// its text and the names it gives for a screen reader (aria-label, title,
// placeholder, an option's text), outside what is in no language of the
// page's (code, translate="no", an element with a lang of its own, the
// editors, the program's output and the driver's report, and the name of a
// value in Show, which leads its option).
function pageWords() {
  const foreign = (element) => element.closest('code, [translate="no"], .cm-editor, #output, #report, script, style') ||
    element.closest('[lang]') !== document.documentElement;
  const texts = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const value = node.parentElement.matches('#show option:not([value=""])');
    if (!foreign(node.parentElement))
      texts.push(value ? node.textContent.replace(/^\S+/, '') : node.textContent);
  }
  for (const element of document.body.querySelectorAll('[aria-label], [title], [placeholder]')) {
    if (!foreign(element))
      texts.push(...['aria-label', 'title', 'placeholder'].map((name) => element.getAttribute(name) ?? ''));
  }
  // A file's name is the same in every language.
  return texts.join(' ').replace(/[\w.]+\.(vert|frag|tga|txt)\b/g, ' ').toLowerCase().match(/\p{L}+/gu) ?? [];
}

function shownLanguage(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    heading: document.querySelector('h1').textContent,
    pressed: [...document.querySelectorAll('button[data-language]')]
      .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.language),
    output: document.getElementById('output').textContent,
  }));
}

// The words of the other language on the page: none, if every text is in
// `language`.
async function expectOnlyLanguage(page, language, what) {
  const other = new Set(onlyIn[language === 'en' ? 'pl' : 'en']);
  const shown = await page.evaluate(pageWords);
  assert.ok(shown.length > 200, `${what}: only ${shown.length} words found on the page`);
  assert.deepEqual([...new Set(shown.filter((word) => other.has(word)))], [], `${what}: words of the other language`);
  const state = await shownLanguage(page);
  assert.deepEqual({ lang: state.lang, heading: state.heading, pressed: state.pressed },
    { lang: language, heading: languages[language].page.heading, pressed: [language] }, what);
}

test("the browser's preferred language picks the page's, and no word of the other is left on it", async (t) => {
  for (const [preferred, language] of [['pl-PL', 'pl'], ['en-US', 'en']]) {
    const opened = await openLabPage(await browserPreferring(preferred));
    t.after(opened.close);
    await everyPartInUse(opened.page, 2);
    await expectOnlyLanguage(opened.page, language, preferred);
    // The program's own words are the same in both.
    await opened.page.keyboard.press('Escape');
    await opened.page.waitForFunction(() => document.getElementById('output').textContent !== '', null,
      { guard: hangGuards.pageReacts });
    assert.equal((await shownLanguage(opened.page)).output, 'Esc: animacja zatrzymana\n', preferred);
    await opened.close();
  }
});

test('the switch changes every word at once, leaves the editors, the pair and the picture as they were, and is kept', async (t) => {
  const opened = await openLabPage(await browserPreferring('pl-PL'));
  t.after(opened.close);
  const { page, url } = opened;
  await everyPartInUse(page, 2);
  await page.evaluate(() => window.emboss.editors.vert.setText(window.emboss.editors.vert.text() + '\n// mine'));
  const showValue = () => page.evaluate(() => document.getElementById('show').value);
  const before = { lab: await labState(page), frame: await frameAt(page, 30), show: await showValue() };

  await page.evaluate(() => document.querySelector('button[data-language="en"]').click());
  await expectOnlyLanguage(page, 'en', 'switched to English');
  const { experiments } = languages.en;
  assert.equal(await page.evaluate(() => document.getElementById('experiment-title').textContent),
    experiments.shown(2, experiments.handedness.title), "the experiment's heading, whole");
  const after = await labState(page);
  assert.deepEqual({ editors: after.editors, inUse: after.inUse, show: await showValue() },
    { editors: before.lab.editors, inUse: before.lab.inUse, show: before.show });
  assert.ok(sameFrame(await frameAt(page, 30), before.frame), 'the picture changed with the language');

  // The page opened again, in a browser that still prefers Polish.
  await page.goto(url);
  await labShown(page);
  assert.equal((await shownLanguage(page)).lang, 'en', 'the choice is not kept');
  await page.evaluate(() => document.querySelector('button[data-language="pl"]').click());
  await everyPartInUse(page, 2);
  await expectOnlyLanguage(page, 'pl', 'switched back to Polish');
});
