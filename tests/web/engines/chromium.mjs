// Chromium for the page's tests: Debian's chromium, headless, driven by
// playwright-core over the DevTools protocol. WebGL runs on SwiftShader
// behind ANGLE, on the CPU.
//
// launchBrowser's webgl is honoured with --disable-webgl (none) and
// --disable-webgl2 (webgl1); its scale with the context's
// deviceScaleFactor, the way Chromium renders for a high-density screen;
// its language with the context's locale, which Playwright gives the page
// as navigator.language, navigator.languages (that language alone), the
// Accept-Language header and Intl's default locale. --lang would not do:
// Debian's chromium without chromium-l10n has its own words in en-US alone,
// and gives the page en-US whatever --lang or the environment asks.
// Chromium reports WebGL's own warnings to the console, where the tests
// see them.
import { chromium } from 'playwright-core';

import { hangGuards, milliseconds } from '../hang-guards.mjs';
import { browserPath, listenedPage, refusePrefs } from './shared.mjs';

export const needsConsoleRecorder = false;

// The browser EMBOSS_CHROMIUM names, else Debian's chromium, Ubuntu's snap
// of it or Google Chrome (which hosted CI runners carry).
const browserPaths = ['/usr/bin/chromium', '/snap/bin/chromium', '/usr/bin/google-chrome'];

const webglArgs = { none: ['--disable-webgl'], webgl1: ['--disable-webgl2'] };

// Without a GPU WebGL runs on SwiftShader, which Chrome 144 and later use
// only when asked: the tests load nothing but our own page.
export async function launchBrowser({ webgl, scale = 1, language = 'en-US', args = [], prefs = {} } = {}) {
  refusePrefs('Chromium', prefs);
  const browser = await chromium.launch({
    executablePath: browserPath('EMBOSS_CHROMIUM', browserPaths),
    args: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', ...(webglArgs[webgl] ?? []), ...args],
    timeout: milliseconds(hangGuards.browserLaunch),
  });
  return {
    newPage: async () => wrap(await browser.newPage({
      viewport: { width: 600, height: 600 }, deviceScaleFactor: scale, locale: language,
    })),
    close: () => browser.close(),
  };
}

function wrap(page) {
  return listenedPage(page, {
    waitForFunction: async (fn, arg, { timeout }) => { await page.waitForFunction(fn, arg, { timeout }); },
    keyboard: { press: (key) => page.keyboard.press(key) },
    waitForTimeout: (ms) => page.waitForTimeout(ms),
  });
}
