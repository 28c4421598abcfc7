// node web/screenshot.mjs OUTPUT.png [DEGREES] [--show NAME [--wider N]] [--probe X,Y] [--frames]
//   [--experiment N] [--language TAG]
// Saves a picture of the page as headless Chromium shows it, the lab beside
// the cube, with the cube held at the given spin angle (30 by default), for
// the README; with the inspector as a student sets it: --show paints the
// value NAME of the pair (the first "Show" offers by that name) on a scale
// widened N times (Wider pressed N times), --probe
// pins the probe at canvas pixel X,Y, --frames draws the tangent frames;
// --experiment makes experiment N, and --language gives the browser that
// preferred language (pl-PL, en-US: the default).
// Needs a built page (tools/build-web.sh) and tests/web's packages (npm ci
// there). The picture is Playwright's, so the engine is Chromium whatever
// EMBOSS_BROWSER says.
import { parseArgs } from 'node:util';

import { launchBrowser } from '../tests/web/engines/chromium.mjs';
import { openPage, startServer, waitForFrames } from '../tests/web/harness.mjs';

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { show: { type: 'string' }, wider: { type: 'string', default: '0' }, probe: { type: 'string' },
    frames: { type: 'boolean' }, experiment: { type: 'string' }, language: { type: 'string', default: 'en-US' } },
});
const [output, degrees = '30'] = positionals;
if (!output) {
  console.error('usage: node web/screenshot.mjs OUTPUT.png [DEGREES] [--show NAME [--wider N]] [--probe X,Y] [--frames] ' +
    '[--experiment N] [--language TAG]');
  process.exit(2);
}
const server = await startServer();
const browser = await launchBrowser({ language: options.language });
try {
  const { page } = await openPage(browser, server.url);
  await page.native.setViewportSize({ width: 1200, height: 900 });
  await waitForFrames(page, 1);
  await page.native.waitForSelector('#lab:not([hidden])');
  // Holds the cube at the chosen angle, as the page's slider does, then
  // sets the inspector as its controls would; the browser shows that frame.
  await page.evaluate(({ angle, show, wider, probe, frames, experiment }) => {
    window.emboss.program.drawAt(angle);
    if (experiment)
      document.getElementById(`experiment-${experiment}`).click();
    if (show) {
      const list = document.getElementById('show');
      const option = [...list.options].find((o) => o.textContent.startsWith(`${show} `));
      if (!option)
        throw new Error(`Show offers no ${show}`);
      list.value = option.value;
      list.dispatchEvent(new Event('change'));
      for (let i = 0; i < Number(wider); ++i)
        document.getElementById('wider').click();
    }
    if (frames)
      document.getElementById('frames').click();
    if (probe) {
      const [x, y] = probe.split(',').map(Number);
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + x + 0.5, clientY: box.top + y + 0.5 }));
    }
  }, { angle: Number(degrees), ...options });
  await page.waitForTimeout(200);
  await page.native.screenshot({ path: output });
} finally {
  await browser.close();
  server.close();
}
