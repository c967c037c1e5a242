// The page's shared components in the real window: the Markdown editor takes typed text and its
// delete marks remove a line and a heading's section under a real mouse click; a file dragged
// from another window and dropped on the program reaches the page, which offers to attach it.
// Run inside xvfb-run as: node --test components.e2e.mjs with MV_BUILD_DIR set (the drop needs
// xdotool). Screenshots of the window go to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, By, call, clickRow, Key, scratch, screenshot, sidebarRow, startDriver, track, until, waitFor, xdotool, quitWithin, reloadWithVault, storeConsultation, pageReady, limit } from './support.mjs';

const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';
const dragSource = join(build, 'tests/e2e/mv-e2e-drag-source');
const PERSON = 'Carla Visser (1975-02-02)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-05-01';

// The report editor's text as shown, line by line (the whole short report is on screen).
const shownText = (wd) =>
  wd.executeScript(`return [...document.querySelectorAll('[data-testid="report-panel"] .cm-line')].map((l) => l.textContent).join('\\n');`);

// The delete mark in the gutter row of the shown line with this text.
async function markOf(wd, lineText) {
  const mark = await wd.executeScript(
    `const [text] = arguments;
     const panel = document.querySelector('[data-testid="report-panel"]');
     const line = [...panel.querySelectorAll('.cm-line')].find((l) => l.textContent === text);
     if (!line) return null;
     const r = line.getBoundingClientRect();
     return [...panel.querySelectorAll('.mv-delete-mark')].find((m) => {
       const b = m.getBoundingClientRect();
       return b.height > 0 && b.top + b.height / 2 > r.top && b.top + b.height / 2 < r.top + Math.max(b.height, 20);
     }) ?? null;`,
    lineText,
  );
  assert.ok(mark, `a delete mark beside "${lineText}"`);
  return mark;
}

// The centre of an element on screen, in whole pixels.
const centreOf = (wd, el) =>
  wd.executeScript('const r = arguments[0].getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];', el);

// Moves the mouse onto the delete mark beside a line and clicks it. The page can still move
// under the pointer while it rests there (a notice appearing above the editor pushes it down),
// so the click is made only once the mark for that line is still where the pointer is; a busy
// window may also redraw the gutter between finding the mark and the click, so the click is
// tried again, on a freshly found mark, only while the text is still unchanged: it never
// deletes twice.
async function clickMarkOf(wd, lineText) {
  const before = await shownText(wd);
  for (let attempt = 0; attempt < 3; attempt++) {
    let mark = await markOf(wd, lineText);
    for (let settle = 0; settle < 5; settle++) {
      const at = await centreOf(wd, mark);
      await wd.actions({ async: true }).move({ origin: mark }).pause(300).perform();
      mark = await markOf(wd, lineText);
      const now = await centreOf(wd, mark);
      if (now[0] === at[0] && now[1] === at[1]) break;
    }
    await wd.actions({ async: true }).click().perform();
    const changed = await waitFor(async () => (await shownText(wd)) !== before, 4000, 'a change').catch(() => false);
    if (changed) return;
  }
}

// Stores a consultation report of the given day in the person's episode, then opens it from the
// sidebar (shown after a reload) into the report panel.
async function openStoredReport(wd, day, content) {
  await wd.wait(until.elementLocated(By.id('app-version')), 20000);
  await storeConsultation(wd, { patient: PERSON, episode: EPISODE, specialty: DOMAIN, sickSince: '2026-05-01', title: `${EPISODE} - Consultation ${day}`, content });
  await reloadWithVault(wd);
  for (const row of ['Carla Visser', DOMAIN, '2026-05-01', 'Consultation']) await clickRow(wd, row);
}

const REPORT = ['# Consultation', '', 'First text of the report.', 'Remove this line.', '', '## Findings', '', 'Finding one.', '', '# Advice', '', 'Keep walking.'].join('\n');

test('the report editor: typing, and the delete marks under the mouse', { timeout: limit(180000) }, async (t) => {
  const { wd, driver } = await startDriver('components-editor');
  try {
    await openStoredReport(wd, '2026-05-02', REPORT);
    await waitFor(async () => (await shownText(wd)) === REPORT, 15000, 'the stored report in the editor');
    const panel = await wd.findElement(By.css('[data-testid="report-panel"]'));
    await wd.executeScript('arguments[0].scrollIntoView({block: "start"})', panel);

    await t.test('the delete marks stand beside their lines as soon as the report scrolls into view', async () => {
      // The report opened below the fold; the gutter must follow the lines' measured heights
      // in the first frames after it comes into view, not keep its estimated ones.
      const rows = await wd.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         requestAnimationFrame(() => requestAnimationFrame(() => {
           const panel = document.querySelector('[data-testid="report-panel"]');
           const tops = (sel) => [...panel.querySelectorAll(sel)].map((e) => e.getBoundingClientRect()).filter((r) => r.height > 0).map((r) => [Math.round(r.top), Math.round(r.height)]);
           done({ lines: tops('.cm-content .cm-line'), marks: [...panel.querySelectorAll('.mv-delete-mark')].map((m) => m.closest('.cm-gutterElement').getBoundingClientRect()).filter((r) => r.height > 0).map((r) => Math.round(r.top)) });
         }));`,
      );
      const lineTops = new Set(rows.lines.map(([top]) => top));
      assert.ok(rows.marks.length >= 6, `delete marks shown: ${JSON.stringify(rows)}`);
      for (const top of rows.marks) assert.ok(lineTops.has(top), `a mark at ${top}px stands beside a line: ${JSON.stringify(rows)}`);
    });

    await t.test('typed text lands where the cursor is', async () => {
      const line = await wd.findElement(By.xpath('//*[@data-testid="report-panel"]//*[contains(@class, "cm-line")][.="Keep walking."]'));
      await line.click();
      await wd.actions({ async: true }).sendKeys(Key.END, ' Swim twice a week.', Key.ENTER, 'Typed line.').perform();
      await waitFor(async () => (await shownText(wd)).endsWith('Keep walking. Swim twice a week.\nTyped line.'), 5000, 'the typed text');
    });

    await t.test('a click on a line\'s delete mark removes that line', async () => {
      const before = await shownText(wd);
      await clickMarkOf(wd, 'Remove this line.');
      await waitFor(async () => (await shownText(wd)) === before.replace('Remove this line.\n', ''), 5000, 'the line gone');
      await wd.wait(until.elementLocated(By.xpath('//*[contains(normalize-space(.), "Line deleted")][not(*)]')), 5000);
    });

    await t.test('a click on a heading\'s delete mark removes its whole section, up to the next heading of its level', async () => {
      const before = await shownText(wd);
      await clickMarkOf(wd, '## Findings');
      const after = '# Consultation\n\nFirst text of the report.\n\n# Advice\n\nKeep walking. Swim twice a week.\nTyped line.';
      assert.ok(before.includes('## Findings\n\nFinding one.\n\n# Advice'));
      await waitFor(async () => (await shownText(wd)) === after, 5000, 'the section gone');
      await wd.wait(until.elementLocated(By.xpath('//*[contains(normalize-space(.), "Section deleted")][not(*)]')), 5000);
      // Undo brings the section back as one step (typed into the editor: a mark's click need not
      // leave the focus there).
      await wd.executeScript(`document.querySelector('[data-testid="report-panel"] .cm-content').focus();`);
      await wd.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('z').keyUp(Key.CONTROL).perform();
      await waitFor(async () => (await shownText(wd)) === before, 5000, 'the section back after undo');
    });
  } finally {
    await screenshot(wd, 'components-editor.png').catch((e) => console.error('screenshot failed:', e));
    await quitWithin(wd);
    driver.kill();
  }
});

// Drags with the real pointer: press in the source window, move in steps, release over `to`.
async function dragPointer(from, to) {
  xdotool('mousemove', String(from.x), String(from.y));
  xdotool('mousedown', '1');
  const steps = 8;
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
    xdotool('mousemove', String(x), String(y));
    await new Promise((r) => setTimeout(r, 120));
  }
  xdotool('mousemove', String(to.x + 2), String(to.y + 2));
  await new Promise((r) => setTimeout(r, 300));
  xdotool('mouseup', '1');
}

function geometry(win) {
  const text = xdotool('getwindowgeometry', win);
  const [, x, y] = /Position: (\d+),(\d+)/.exec(text);
  const [, w, h] = /Geometry: (\d+)x(\d+)/.exec(text);
  return { x: Number(x), y: Number(y), w: Number(w), h: Number(h) };
}

// A long report: numbered chapters, each with a heading, a paragraph, a list and a code block.
function longReport(chapters) {
  const parts = ['# Long report\n\nThe first paragraph.\n'];
  for (let n = 1; n <= chapters; n++) {
    parts.push(
      `\n## Chapter ${n}\n\n${'The complaints were discussed and the advice was given. '.repeat(4)}\n\n` +
        `- first point of chapter ${n}\n- second point\n\n` + '```text\n' + `code of chapter ${n}\n` + '```\n',
    );
  }
  return parts.join('');
}

test('a long report: typed into at the top, and styled wherever it is scrolled to', { timeout: limit(180000) }, async () => {
  const { wd, driver } = await startDriver('components-long');
  const content = longReport(1000);
  try {
    assert.ok(content.length > 300_000, 'the report is long');
    await openStoredReport(wd, '2026-05-03', content);
    const first = await wd.wait(until.elementLocated(By.xpath('//*[@data-testid="report-panel"]//*[contains(@class, "cm-line")][.="The first paragraph."]')), 15000);
    await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', first);
    // Folding the top heading reads the whole text (its section reaches the end); unfolded
    // again, the text is typed into, and the part below the view is parsed only when shown.
    const top = await wd.findElement(By.xpath('//*[@data-testid="report-panel"]//*[contains(@class, "cm-line")][.="# Long report"]'));
    await top.click();
    await wd.actions({ async: true }).keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('[').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => !(await shownText(wd)).includes('The first paragraph.'), 5000, 'the top section folded');
    await wd.actions({ async: true }).keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys(']').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await shownText(wd)).includes('The first paragraph.'), 5000, 'the top section unfolded');
    await (await wd.findElement(By.xpath('//*[@data-testid="report-panel"]//*[contains(@class, "cm-line")][.="The first paragraph."]'))).click();
    await wd.actions({ async: true }).sendKeys(Key.END, ' Typed at the top.').perform();
    await waitFor(
      async () => (await shownText(wd)).includes('The first paragraph. Typed at the top.'),
      5000,
      'the typed text',
    );
    // Far down the text, headings and code are styled as at the top once they come into view.
    const styled = (chapter) =>
      wd.executeScript(
        `const [chapter] = arguments;
         const lines = [...document.querySelectorAll('[data-testid="report-panel"] .cm-line')];
         const heading = lines.find((l) => l.textContent === '## Chapter ' + chapter);
         const code = lines.find((l) => l.textContent === 'code of chapter ' + chapter);
         return heading && code ? heading.classList.contains('cm-mv-h2') && code.classList.contains('cm-mv-code') : null;`,
        chapter,
      );
    for (const chapter of [500, 990]) {
      await wd.executeScript(
        `const [chapter] = arguments;
         const scroller = document.querySelector('[data-testid="report-panel"] .cm-scroller');
         scroller.scrollTop = scroller.scrollHeight * (chapter - 1) / 1000;`,
        chapter,
      );
      // The exact chapter in view depends on the lines' heights: look around it.
      await waitFor(
        async () => {
          for (const c of [chapter - 2, chapter - 1, chapter, chapter + 1, chapter + 2]) if ((await styled(c)) === true) return true;
          return false;
        },
        5000,
        `chapter ${chapter}'s heading and code styled`,
      );
    }
  } finally {
    await screenshot(wd, 'components-long.png').catch((e) => console.error('screenshot failed:', e));
    await quitWithin(wd);
    driver.kill();
  }
});

test('a file dragged from another window onto the program is offered for attaching', { timeout: limit(120000) }, async () => {
  assert.ok(existsSync(dragSource), `the drag source program is built (${dragSource})`);
  const { wd, driver } = await startDriver('components-drop');
  let source = null;
  try {
    await pageReady(wd, 20000);
    const main = geometry(xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$').split('\n')[0]);
    const file = join(scratch, 'Referral letter.pdf');
    writeFileSync(file, '%PDF-1.4\n%%EOF\n');

    // The source window sits in the corner of the screen, beside the program's window.
    const at = { x: main.x + main.w - 30, y: main.y + main.h - 50 };
    source = track(spawn(dragSource, ['--at', `${at.x},${at.y}`, file], { stdio: ['ignore', 'pipe', 'inherit'] }));
    const said = [];
    source.stdout.on('data', (d) => said.push(...String(d).trim().split('\n')));
    await waitFor(() => said.includes('ready'), 10000, 'the drag source window');

    await dragPointer({ x: at.x + 60, y: at.y + 40 }, { x: main.x + Math.round(main.w / 2), y: main.y + Math.round(main.h / 3) });
    await waitFor(() => said.some((l) => l.startsWith('end')), 10000, 'the end of the drag');
    assert.ok(said.includes('end copy'), `the program took the drop (${said.join(', ')})`);

    const dialog = await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"][.//*[normalize-space(.)="Attach File"]]')), 10000);
    await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"]//*[normalize-space(.)="Referral letter.pdf"]')), 5000);
    await screenshot(wd, 'components-drop.png');
    await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
    await wd.wait(until.stalenessOf(dialog), 5000);
  } finally {
    if (source) source.kill();
    await screenshot(wd, 'components-drop-end.png').catch(() => {});
    await quitWithin(wd);
    driver.kill();
  }
});
