// Firefox for the page's tests: Debian's firefox-esr (or the one
// EMBOSS_FIREFOX names, else one at /usr/bin/firefox), headless, driven by
// puppeteer-core over WebDriver BiDi (no geckodriver; nothing downloaded).
// WebGL runs on Mesa's llvmpipe, and only with an X display, so each
// browser gets a virtual one of its own.
//
// launchBrowser's webgl is honoured with the prefs webgl.disabled (none) and
// webgl.enable-webgl2 = false (webgl1); its scale with the pref
// layout.css.devPixelsPerPx, which makes Firefox render every CSS pixel as
// that many device pixels, as on a high-density screen; its language with
// the prefs intl.accept_languages, which the page sees as navigator.language
// and navigator.languages (that language alone) and in Accept-Language, and
// intl.locale.requested, the language of Firefox's own text and of Intl's
// default locale where Firefox has a translation into it (Debian's
// firefox-esr-l10n-*; without one it stays en-US). Debian sets the latter to
// "" (/etc/firefox-esr/firefox-esr.js), which would follow the system's
// locale. args go to firefox; prefs (name to value, as about:config has
// them) are set over these.
//
// The console reaches the tests through BiDi's log events. WebGL's own
// warnings do not: Firefox shows them in its web console only, so there a
// check for no complaint from WebGL rests on gl.getError().
import puppeteer from 'puppeteer-core';

import { driverMessageSeconds, hangGuards, milliseconds } from '../hang-guards.mjs';
import { browserPath, listenedPage, splitChord, startDisplay } from './shared.mjs';

export const needsConsoleRecorder = false;

const browserPaths = ['/usr/bin/firefox-esr', '/usr/bin/firefox'];

const webglPrefs = { none: { 'webgl.disabled': true }, webgl1: { 'webgl.enable-webgl2': false } };

export async function launchBrowser({ webgl, scale = 1, language = 'en-US', args = [], prefs = {} } = {}) {
  const display = await startDisplay(scale);
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: browserPath('EMBOSS_FIREFOX', browserPaths),
      headless: true,
      env: { ...process.env, DISPLAY: display.name },
      extraPrefsFirefox: {
        'layout.css.devPixelsPerPx': String(scale),
        'intl.accept_languages': language,
        'intl.locale.requested': language,
        ...webglPrefs[webgl],
        ...prefs,
      },
      // Older ESRs cannot set a viewport through BiDi; the window's own
      // size is kept.
      defaultViewport: null,
      args,
      timeout: milliseconds(hangGuards.browserLaunch),
      protocolTimeout: driverMessageSeconds * 1000,
    });
  } catch (error) {
    await display.close();
    throw error;
  }
  return {
    newPage: async () => wrap(await browser.newPage()),
    close: async () => {
      try {
        await browser.close();
      } finally {
        await display.close();
      }
    },
  };
}

// Puppeteer's names where they differ from Playwright's.
const typeNames = { warn: 'warning' };
const keyNames = { Space: ' ' };

function wrap(page) {
  return listenedPage(page, {
    typeNames,
    waitForFunction: async (fn, arg, { timeout }) => { await page.waitForFunction(fn, { timeout }, arg); },
    keyboard: {
      press: async (chord) => {
        const { modifiers, key } = splitChord(chord);
        for (const modifier of modifiers)
          await page.keyboard.down(modifier);
        await page.keyboard.press(keyNames[key] ?? key);
        for (const modifier of modifiers.reverse())
          await page.keyboard.up(modifier);
      },
    },
    waitForTimeout: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  });
}
