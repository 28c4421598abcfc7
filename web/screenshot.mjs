// node web/screenshot.mjs OUTPUT.png [DEGREES]
// Saves a picture of the page as headless Chromium shows it, the lab beside
// the cube, with the cube held at the given spin angle (30 by default), for
// the README. Needs a built
// page (tools/build-web.sh) and tests/web's packages (npm ci there). The
// picture is Playwright's, so the engine is Chromium whatever
// EMBOSS_BROWSER says.
import { launchBrowser } from '../tests/web/engines/chromium.mjs';
import { openPage, startServer, waitForFrames } from '../tests/web/harness.mjs';

const [output, degrees = '30'] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/screenshot.mjs OUTPUT.png [DEGREES]');
  process.exit(2);
}
const server = await startServer();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser, server.url);
  await page.native.setViewportSize({ width: 1200, height: 900 });
  await waitForFrames(page, 1);
  await page.native.waitForSelector('#lab:not([hidden])');
  // Holds the cube at the chosen angle, as the page's slider does; the
  // browser shows that frame.
  await page.evaluate((angle) => window.emboss.program.drawAt(angle), Number(degrees));
  await page.waitForTimeout(200);
  await page.native.screenshot({ path: output });
} finally {
  await browser.close();
  server.close();
}
