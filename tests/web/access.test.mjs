// The page for a student on a keyboard or a screen reader: axe-core's audit
// of WCAG 2.1 A and AA finds nothing serious or critical in either language
// with every part of the lab in use, and the whole lab works by keyboard
// alone, each control reached in the page's order with its focus shown.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { audit } from './accessibility.mjs';
import { hangGuards } from './hang-guards.mjs';
import { launchBrowser, sharedBrowser } from './harness.mjs';
import { applied, everyPartInUse, labState, openLabPage } from './lab-page.mjs';

const shared = sharedBrowser();
let polish = null;
after(async () => (await polish?.catch(() => null))?.close());

// A page of the test's own, closed when the test ends: one page at a time
// (in Firefox only the page opened last has the keyboard).
async function openLab(t, browser = shared.browser) {
  const opened = await openLabPage(browser);
  t.after(opened.close);
  return opened;
}

const serious = (violations) => violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
const described = (violations) => violations.map(({ id, impact, help, nodes }) =>
  `${id} (${impact}): ${help}: ${nodes.map((n) => n.target.join(' ')).join(', ')}`);

test('axe finds nothing serious or critical in either language, with the lab and the inspector in use', async (t) => {
  polish ??= launchBrowser({ language: 'pl-PL' });
  for (const [language, browser] of [['en', shared.browser], ['pl', await polish]]) {
    const { page, close } = await openLab(t, browser);
    await everyPartInUse(page, 4);
    assert.equal(await page.evaluate(() => document.documentElement.lang), language);
    const violations = await audit(page);
    for (const line of described(violations))
      t.diagnostic(`${language}: ${line}`);
    assert.deepEqual(described(serious(violations)), [], language);
    await close();
  }
});

test('the audit finds a control with no name, planted in the page', async (t) => {
  const { page } = await openLab(t);
  await page.evaluate(() => document.getElementById('lab').append(Object.assign(document.createElement('button'), { id: 'planted' })));
  const unnamed = (await audit(page)).find((v) => v.id === 'button-name');
  assert.ok(unnamed?.nodes.some((node) => node.target.includes('#planted')), JSON.stringify(unnamed));
});

// In the page: the element with the focus as the tests name it (its id, or
// for an editor's text "editor-vert" / "editor-frag"), or null for none,
// and whether its focus is drawn (an outline of 2 px or more on it, or on
// the editor around it).
function focused() {
  const element = document.activeElement;
  if (!element || element === document.body)
    return null;
  const editor = element.closest('.editor');
  const drawn = getComputedStyle(editor ? element.closest('.cm-editor') : element);
  return {
    name: editor ? editor.id : element.id || element.dataset.language,
    shown: element.matches(':focus') && drawn.outlineStyle !== 'none' && parseFloat(drawn.outlineWidth) >= 2,
  };
}

// In the page: whether the focus has settled. An editor marks itself
// focused a moment after it takes the focus (CodeMirror does it from a
// timer), and only then draws its outline.
function focusSettled() {
  const editor = document.activeElement?.closest('.cm-editor');
  return !editor || editor.classList.contains('cm-focused');
}

// In the page: every control a student can reach, in the page's order.
function controls() {
  const reachable = [...document.querySelectorAll('button, input, select, a[href], [tabindex="0"]')]
    .filter((element) => element.tabIndex >= 0 && !element.disabled && element.getClientRects().length > 0 &&
      !element.closest('[hidden]'));
  return reachable.map((element) => element.closest('.editor')?.id ?? (element.id || element.dataset.language));
}

// Tab, or Shift+Tab for a control before the focus, pressed until the
// focus is on `name` (as focused() names it). Never on past either end:
// from there Firefox gives the keyboard to its own window, and the page's
// keys go nowhere.
async function tabTo(page, name) {
  const backwards = await page.evaluate((target) => {
    const element = document.getElementById(target)?.querySelector('.cm-content') ?? document.getElementById(target) ??
      document.querySelector(`[data-language="${target}"]`);
    return Boolean(document.activeElement.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING);
  }, name);
  const passed = [];
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press(backwards ? 'Shift+Tab' : 'Tab');
    const now = await page.evaluate(focused);
    if (now?.name === name)
      return passed;
    passed.push(now?.name ?? null);
  }
  throw new Error(`Tab never reached ${name}: ${passed.join(', ')}`);
}

test('Tab reaches every control in the page\'s order with its focus shown, and the lab works by keyboard alone', async (t) => {
  const { page } = await openLab(t);
  await everyPartInUse(page, 4);
  await page.evaluate(() => document.activeElement?.blur());
  const expected = await page.evaluate(controls);
  assert.ok(expected.length > 25, `only ${expected.length} controls: ${expected}`);
  const reached = [];
  for (let i = 0; i < expected.length; ++i) {
    await page.keyboard.press('Tab');
    await page.waitForFunction(focusSettled, null, { guard: hangGuards.labAnswers });
    const now = await page.evaluate(focused);
    assert.ok(now?.shown, `${now?.name}: its focus is not shown`);
    reached.push(now.name);
  }
  assert.deepEqual(reached, expected);

  // An experiment, with Enter on its button.
  await tabTo(page, 'experiment-3');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.emboss.program.pairInUse().vert.includes('embossShift = 6.0 / 256.0'), null,
    { guard: hangGuards.labAnswers });
  assert.equal((await labState(page)).status, applied);

  // An edit typed in an editor and applied from there.
  await tabTo(page, 'editor-frag');
  await page.keyboard.press('Control+End');
  for (const key of ['Enter', '/', '/', ' ', 'k'])
    await page.keyboard.press(key);
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => window.emboss.program.pairInUse().frag.trimEnd().endsWith('// k'), null,
    { guard: hangGuards.labAnswers });

  // The probe, moved with the arrow keys and read out.
  await tabTo(page, 'canvas');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.getElementById('probe-said').textContent.startsWith('Pixel (251, 251)'), null,
    { guard: hangGuards.labAnswers });
  // Unpinned, the canvas's description no longer speaks of a pixel.
  await tabTo(page, 'unpin');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('probe-said').textContent === '', null,
    { guard: hangGuards.labAnswers });

  // The frames off with Space, and the cube paused.
  await tabTo(page, 'frames');
  await page.keyboard.press('Space');
  await tabTo(page, 'pause');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !document.getElementById('frames').checked && window.emboss.program.isPaused(), null,
    { guard: hangGuards.labAnswers });

  // The language, with Enter on the switch.
  await tabTo(page, 'pl');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.documentElement.lang === 'pl', null, { guard: hangGuards.labAnswers });
});
