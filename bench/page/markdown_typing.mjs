// Page benchmark of the Markdown editor in the real window: a 1 MB report in a default vault,
// opened from the sidebar into the report panel, then typed into.
//   open:   from the click on the report's row to its text painted in the editor;
//   typing: per keystroke, from the key's arrival in the page (keydown) to the next frame
//           painted, and to the frame after it (which shows work the keystroke left for later);
//           then the same keys in a plain editable box of the editor's size, the web view's
//           bare cost of showing a typed key, which the editor's figure is read against.
// Run: MV_BUILD_DIR=build xvfb-run -a -s "-screen 0 1400x1000x24" node --test bench/page/markdown_typing.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, clickRow, Key, sidebarRow, startDriver, until, windowPng, reloadWithVault, storeConsultation } from '../../tests/e2e/support.mjs';

const PERSON = 'Anna Groen (1980-05-05)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-04-01';
const FIRST_LINE = 'Report opening sentence for the typing benchmark.';
const OPEN_GOAL_MS = 200;
const KEY_GOAL_MS = 16;

// A report of about `bytes` bytes: sections with sub-sections, paragraphs, lists, tables and code.
function bigReport(bytes) {
  const parts = [`# Occupational health report\n\n${FIRST_LINE}\n`];
  let size = parts[0].length;
  for (let s = 1; size < bytes; s++) {
    const section =
      `\n## Section ${s}: consultation findings\n\n` +
      `The employee reported on day ${s} that the complaints in the lower back had changed. Work in the ` +
      `warehouse was resumed for ${s % 8} hours a day, with lifting limited to ten kilograms.\n\n` +
      `### Observations ${s}\n\n` +
      `- Walking distance about ${100 + s} metres without pain\n- Sitting tolerated for thirty minutes\n` +
      `- Sleep disturbed on ${s % 5} nights of the week\n\n` +
      `| Measure | Value |\n| --- | --- |\n| Grip strength | ${30 + (s % 20)} kg |\n| Pain score | ${s % 10} |\n\n` +
      '```text\n' + `follow-up ${s}: review in two weeks\n` + '```\n\n' +
      `Advice: continue the graded return to work and contact the practitioner when the complaints ` +
      `increase. A next consultation is planned; the manager is informed of the capacities only.\n`;
    parts.push(section);
    size += section.length;
  }
  return parts.join('');
}

// Clicks at the end of `line`, then presses each key and releases it once its frames are painted:
// a typist's key comes up tens of milliseconds after it went down, so its release is not part of
// what the press shows. Returns what the page measured for each key.
async function typeKeys(wd, line, keys) {
  await line.click();
  await wd.actions({ async: true }).sendKeys(Key.END).perform();
  await wd.sleep(300);
  await wd.executeScript('window.__keys = []');
  for (const k of keys) {
    await wd.actions({ async: true }).keyDown(k).perform();
    await wd.wait(async () => wd.executeScript('const k = window.__keys; return k.length > 0 && k[k.length - 1].second !== undefined;'), 10000);
    await wd.actions({ async: true }).keyUp(k).perform();
  }
  const measured = await wd.executeScript('return window.__keys');
  assert.equal(measured.length, keys.length, 'every key reached the page');
  return measured;
}

const stats = (a) => {
  const s = [...a].sort((x, y) => x - y);
  return { median: s[Math.floor(s.length / 2)], p90: s[Math.floor(s.length * 0.9)], worst: s[s.length - 1] };
};
const fmt = (s) => `median ${s.median.toFixed(1)} ms, p90 ${s.p90.toFixed(1)} ms, worst ${s.worst.toFixed(1)} ms`;

test('Markdown editor on a 1 MB report: open and typing', { timeout: 600000 }, async () => {
  const { wd, driver } = await startDriver('bench-typing');
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 30000);
    const content = bigReport(1024 * 1024);
    await storeConsultation(wd, { patient: PERSON, episode: EPISODE, specialty: DOMAIN, sickSince: '2026-04-01', title: `${EPISODE} - Consultation 2026-04-02`, content });
    console.log(`report: ${content.length} characters, ${content.split('\n').length} lines`);
    await reloadWithVault(wd, By.id('app-version'), 30000);
    for (const row of ['Anna Groen', DOMAIN, '2026-04-01']) await clickRow(wd, row);

    // Open: the click on the report's row, to the report's first line painted in the editor.
    const row = await wd.wait(until.elementLocated(sidebarRow('Consultation')), 15000);
    await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', row);
    const open = await wd.executeAsyncScript(
      `const [row, first, done] = arguments;
       const shown = () => [...document.querySelectorAll('[data-testid="report-panel"] .cm-line')].some((l) => l.textContent === first);
       performance.clearMarks();
       const t0 = performance.now();
       row.click();
       // The page's own marks along the way, in ms from the click.
       const marks = () => Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime - t0)]));
       // The frames until then, and the first frame that had the text in the editor; the time
       // ends once that frame is painted (a message posted from the frame's callback runs after
       // its paint), as with the keys below.
       const frames = [];
       const tick = () => {
         frames.push(Math.round(performance.now() - t0));
         if (!shown()) return requestAnimationFrame(tick);
         const seen = frames[frames.length - 1];
         const ch = new MessageChannel();
         ch.port1.onmessage = () => done({ ms: performance.now() - t0, marks: { ...marks(), 'text-in-editor-at-frame': seen }, frames });
         ch.port2.postMessage(0);
       };
       tick();`,
      row,
      FIRST_LINE,
    );
    console.log(`open: ${open.ms.toFixed(0)} ms from the click to the report painted (goal < ${OPEN_GOAL_MS} ms)`);
    console.log(`open, marks in ms from the click: ${JSON.stringify(open.marks)}; frames at ${open.frames.join(', ')}`);
    await wd.sleep(1500);

    // Typing: the cursor at the end of the first paragraph, then letters, spaces, Enter and
    // Backspace, one key at a time.
    const line = await wd.findElement(By.xpath(`//*[@data-testid="report-panel"]//*[contains(@class, "cm-line")][normalize-space(.)="${FIRST_LINE}"]`));
    const keys = [...' typed while the text is one megabyte long'.split(''), Key.ENTER, ...'next line'.split(''), Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE];
    await wd.executeScript(
      `window.__keys = [];
       document.addEventListener('keydown', () => {
         const t0 = performance.now();
         const entry = {};
         window.__keys.push(entry);
         // After the frame's paint: a message posted from the frame's callback runs once it is painted.
         const afterPaint = (then) => requestAnimationFrame(() => {
           const ch = new MessageChannel();
           ch.port1.onmessage = () => then(performance.now() - t0);
           ch.port2.postMessage(0);
         });
         afterPaint((ms) => { entry.first = ms; afterPaint((ms2) => { entry.second = ms2; }); });
       }, true);`,
    );
    const measured = await typeKeys(wd, line, keys);
    const text = await wd.executeScript(
      `return [...document.querySelectorAll('[data-testid="report-panel"] .cm-line')].map((l) => l.textContent).join('\\n');`,
    );
    assert.ok(
      text.includes(`${FIRST_LINE} typed while the text is one megabyte long\nnext l`),
      `the typed text is in the editor; its first lines: ${JSON.stringify(text.split('\n').slice(0, 6))}`,
    );
    const first = stats(measured.map((m) => m.first));
    const second = stats(measured.map((m) => m.second));
    console.log(`typing (${keys.length} keys), keydown to next frame painted: ${fmt(first)} (goal < ${KEY_GOAL_MS} ms)`);
    console.log(`typing, keydown to the frame after that: ${fmt(second)}`);

    // The bare cost of the same keys in this web view: a plain editable box over the editor, of
    // its size and font, holding the lines the editor shows. The editor's figure is read against
    // it, as the window's own cost of showing a typed key differs from machine to machine.
    const boxLine = await wd.executeScript(
      `const editor = document.querySelector('[data-testid="report-panel"] .cm-editor');
       const content = editor.querySelector('.cm-content');
       const r = editor.getBoundingClientRect();
       const cs = getComputedStyle(content);
       const box = document.createElement('div');
       box.id = 'bench-bare-box';
       box.contentEditable = 'true';
       box.spellcheck = false;
       box.style.cssText = 'position:fixed;z-index:1000;overflow:auto;background:white;white-space:pre-wrap;' +
         'left:' + r.left + 'px;top:' + r.top + 'px;width:' + r.width + 'px;height:' + r.height + 'px;' +
         'font-family:' + cs.fontFamily + ';font-size:' + cs.fontSize + ';line-height:' + cs.lineHeight + ';padding:' + cs.padding;
       for (const l of editor.querySelectorAll('.cm-line')) {
         const d = document.createElement('div');
         d.textContent = l.textContent;
         if (!d.textContent) d.appendChild(document.createElement('br'));
         box.appendChild(d);
       }
       document.body.appendChild(box);
       return [...box.children].find((d) => d.textContent === arguments[0]);`,
      `${FIRST_LINE} typed while the text is one megabyte long`,
    );
    const bare = stats((await typeKeys(wd, boxLine, keys)).map((m) => m.first));
    await wd.executeScript("document.getElementById('bench-bare-box').remove()");
    console.log(`typing, the same keys in a plain editable box of the editor's size: ${fmt(bare)}`);
    console.log(`typing, the editor over the plain box: median +${(first.median - bare.median).toFixed(1)} ms (${(first.median / bare.median).toFixed(2)}×)`);
  } finally {
    if (process.env.MV_ARTIFACTS) {
      mkdirSync(process.env.MV_ARTIFACTS, { recursive: true });
      writeFileSync(join(process.env.MV_ARTIFACTS, 'markdown_typing.png'), await windowPng(wd));
    }
    await wd.quit().catch(() => {});
    driver.kill();
  }
});
