// The lab's page as the tests that work it open and read it: on an origin
// of its own (a test server of its own), so that what one page leaves in
// the browser's storage no other sees; and what it shows.
import { hangGuards } from './hang-guards.mjs';
import { openPage, startServer } from './harness.mjs';

// The lab's status line after an Apply that built, as a student reads it.
export const applied = 'Applied: the cube is drawn with this pair.';

// Until the program draws and the lab is shown with its editors.
export function labShown(page) {
  return page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
    Module.ccall('webFramesDrawn', 'number') >= 1 && !document.getElementById('lab').hidden &&
    window.emboss.editors.frag !== undefined, null, { guard: hangGuards.labShown });
}

// A page of the lab in `browser` once it is shown (openPage's `files` and
// options); close() ends the page and its server.
export async function openLabPage(browser, files = {}, options = {}) {
  const server = await startServer();
  let page = null, closed = null;
  const close = () => {
    closed ??= (async () => {
      try {
        await page?.close();
      } finally {
        server.close();
      }
    })();
    return closed;
  };
  try {
    const opened = await openPage(browser, server.url, files, options);
    page = opened.page;
    await labShown(page);
    return { ...opened, close };
  } catch (error) {
    await close();
    throw error;
  }
}

// What the lab shows and the program uses: the status line, the report,
// the editors' texts and the lines marked in each, and the pair in use (the
// program's own files).
export function labState(page) {
  return page.evaluate(() => {
    const { editors, program } = window.emboss;
    const marked = (stage) => [...new Set(editors[stage].markedLines())].sort((a, b) => a - b);
    return {
      status: document.getElementById('status').textContent,
      report: document.getElementById('report').textContent,
      editors: { vert: editors.vert.text(), frag: editors.frag.text() },
      marked: { vert: marked('vert'), frag: marked('frag') },
      inUse: program.pairInUse(),
    };
  });
}

// Until the status line reads `line`.
export function statusReads(page, line) {
  return page.waitForFunction((text) => document.getElementById('status').textContent === text, line,
    { guard: hangGuards.labAnswers });
}

export function sameFrame(frame, other) {
  return Buffer.compare(Buffer.from(frame.rgb), Buffer.from(other.rgb)) === 0;
}

// Every part of the lab in use, as a student sets it: `diffuse` shown (so
// the legend is there), the tangent frames on, experiment `experiment` made
// and its text shown, and the probe pinned and read.
export async function everyPartInUse(page, experiment) {
  await page.evaluate((number) => {
    const show = document.getElementById('show');
    show.value = [...show.options].find((o) => o.textContent.startsWith('diffuse ')).value;
    show.dispatchEvent(new Event('change'));
    document.getElementById('frames').click();
    document.getElementById(`experiment-${number}`).click();
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + 250, clientY: box.top + 250 }));
  }, experiment);
  await page.waitForFunction(() => document.querySelectorAll('#probe-values li').length > 0, null,
    { guard: hangGuards.labAnswers });
}
