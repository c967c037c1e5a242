// A practitioner's day in the real 1200 × 900 window with the vault sidebar shown: a colleague's
// letter row shows its name and its author; a word of the report is selected with the mouse and
// explained by a fake local model server through the selection box; Shift+Tab stays inside a
// dialog; a destructive question opens on "Cancel", so that an Enter keeps the episode.
// Run inside xvfb-run as: node --test practice_day.e2e.mjs with MV_BUILD_DIR set. Screenshots go
// to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, chooseRowAction, limit, defaultVault, must, quitWithin, reloadWithVault, screenshot, sidebarRow, startDriver, storeConsultation, until, waitFor, startFakeOllama } from './support.mjs';

const ENV = 'practice-day';
const PERSON = 'Ruud Vermeulen (1968-04-12)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-05-04';
const AUTHOR_DOMAIN = 'Psychology';
const AUTHOR = 'Dr. Marieke van den Hoogenband';

const reportText = (wd) =>
  wd.executeScript(`const el = document.querySelector('[data-testid="report-panel"] .cm-content'); return el ? el.innerText : '';`);

// The element that has the focus, described, and whether it lies inside the open dialog.
const focusInDialog = (wd, selector) =>
  wd.executeScript(
    `const d = document.querySelector(arguments[0]); const a = document.activeElement;
     return { inside: !!d && !!a && d.contains(a) && a !== document.body,
              what: a ? a.tagName + ' ' + (a.getAttribute('aria-label') || a.textContent || '').trim().slice(0, 40) : 'none' };`,
    selector,
  );

const shiftTab = (wd) => wd.actions({ async: true }).keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();

test("a practitioner's day: letters, the selection box, Shift+Tab in dialogs, safe confirmations", { timeout: limit(300000) }, async (t) => {
  const ollama = await startFakeOllama();
  const { wd, driver } = await startDriver(ENV);
  const vault = defaultVault(ENV);
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 30000);
    await wd.manage().window().setRect({ width: 1200, height: 900 });
    await storeConsultation(wd, {
      patient: PERSON,
      episode: EPISODE,
      specialty: DOMAIN,
      sickSince: '2026-05-04',
      title: `${EPISODE} - Consultation 2026-05-06`,
      content: '# Consultation\n\nThe employee reports lumbago since the move to the new warehouse.\n\n## Advice\n\nGradual return to work.',
    });
    await must(wd, 'save_report', {
      title: `Clinical correspondence — ${AUTHOR_DOMAIN} (${AUTHOR})`,
      content: 'Six sessions of cognitive therapy; sleep is improving.',
      reportType: 'clinical_correspondence',
      patientName: PERSON,
      episodeName: EPISODE,
      specialty: DOMAIN,
      authorSpecialty: AUTHOR_DOMAIN,
      authorName: AUTHOR,
    });
    await wd.executeScript(`localStorage.setItem('mv_llm_settings', JSON.stringify(arguments[0]));`, {
      activeProfileId: 'default-ollama',
      profiles: [{ id: 'default-ollama', name: 'Llama 3 (Local)', provider: 'ollama', model: 'llama3', maxTokens: 4096, temperature: 0.7 }],
      credentials: { ollama: { apiKey: ollama.url } },
    });
    await reloadWithVault(wd, By.css('[data-testid="person-node"]'), 30000);
    for (const row of ['Ruud Vermeulen', DOMAIN]) await (await wd.wait(until.elementLocated(sidebarRow(row)), 10000)).click();
    const back = await wd.findElements(By.xpath('//button[normalize-space(.)="Back"]'));
    if (back.length > 0) await back[0].click();
    await (await wd.wait(until.elementLocated(sidebarRow('2026-05-04')), 10000)).click();
    const replace = await wd.findElements(By.xpath('//*[@role="alertdialog"]//button[normalize-space(.)="Cancel"]'));
    if (replace.length > 0) await replace[0].click();

    await t.test("a colleague's letter row shows its name and its author, both readable", async (st) => {
      const badge = await wd.wait(until.elementLocated(By.css('[data-testid="report-item"] [title^="Clinical correspondence from"]')), 10000);
      const sizes = await wd.executeScript(
        `const badge = arguments[0];
         const row = badge.closest('[data-testid="report-item"]');
         const label = badge.parentElement.previousElementSibling;
         const ctx = document.createElement('canvas').getContext('2d');
         const width = (el, text) => { ctx.font = getComputedStyle(el).font; return ctx.measureText(text).width; };
         const pad = (el) => { const s = getComputedStyle(el); return parseFloat(s.paddingLeft) + parseFloat(s.paddingRight); };
         return { badge: badge.getBoundingClientRect().width, label: label.getBoundingClientRect().width,
                  row: row.getBoundingClientRect().width, labelText: label.textContent, badgeText: badge.textContent,
                  // "From:", its author's first word and a few letters of the next.
                  badgeNeeds: width(badge, 'From: ${AUTHOR_DOMAIN.slice(0, 3)}…') + pad(badge),
                  labelNeeds: width(label, label.textContent.slice(0, 10)) };`,
        badge,
      );
      st.diagnostic(`row ${sizes.row} px: name ${sizes.label} px, badge ${sizes.badge} px`);
      assert.equal(sizes.badgeText, `From: ${AUTHOR_DOMAIN} — ${AUTHOR}`);
      assert.ok(sizes.badge >= sizes.badgeNeeds, `the badge shows "From:" and the author's first letters: ${JSON.stringify(sizes)}`);
      assert.ok(sizes.label >= sizes.labelNeeds, `the name stays readable beside the badge: ${JSON.stringify(sizes)}`);
      await screenshot(wd, 'practice-day-letter-row.png');
    });

    await t.test('a word of the report selected with the mouse is explained through the selection box', async () => {
      const rows = await wd.findElements(By.css('[data-testid="report-item"]'));
      let consultation = null;
      for (const r of rows) if (!(await r.getAttribute('title')).includes('From:')) consultation = r;
      assert.ok(consultation, 'the consultation row');
      await consultation.click();
      await waitFor(async () => (await reportText(wd)).includes('lumbago since'), 15000, 'the report in the panel');
      // Where the word "lumbago" stands on the screen.
      const word = await waitFor(
        () =>
          wd.executeScript(`
            const editor = document.querySelector('[data-testid="report-panel"] .cm-content');
            const walker = document.createTreeWalker(editor, NodeFilter.SHOW_TEXT);
            for (let n = walker.nextNode(); n; n = walker.nextNode()) {
              const i = n.data.indexOf('lumbago');
              if (i < 0) continue;
              const range = document.createRange();
              range.setStart(n, i);
              range.setEnd(n, i + 'lumbago'.length);
              const r = range.getBoundingClientRect();
              if (r.width === 0 || r.top < 0 || r.bottom > innerHeight) { n.parentElement.scrollIntoView({ block: 'center' }); return null; }
              return { left: r.left, right: r.right, y: (r.top + r.bottom) / 2 };
            }
            return null;`),
        10000,
        'the word on screen',
      );
      const at = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: 'viewport' });
      await wd
        .actions({ async: true })
        .move(at(word.left + 1, word.y))
        .press()
        .move(at((word.left + word.right) / 2, word.y))
        .move(at(word.right - 0.5, word.y))
        .release()
        .perform();
      assert.equal(await wd.executeScript('return String(window.getSelection())'), 'lumbago', 'the mouse selected the word');

      // The box with the two actions shows over the selection, where the pointer reaches it.
      const target = await waitFor(
        () =>
          wd.executeScript(`
            const b = [...document.querySelectorAll('.mv-selection-tooltip button')].find((e) => e.textContent === 'Explain');
            if (!b) return null;
            const r = b.getBoundingClientRect();
            if (r.width === 0 || r.bottom < 0 || r.top > innerHeight) return null;
            const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            return { x, y, hit: document.elementsFromPoint(x, y).includes(b), top: document.elementFromPoint(x, y) === b,
                     above: r.bottom <= ${word.y}, at: document.elementsFromPoint(x, y).map((e) => e.tagName + '.' + e.className).slice(0, 4) };`),
        10000,
        'the selection box',
      );
      assert.ok(target.hit && target.top, `the pointer reaches "Explain": ${JSON.stringify(target)}`);
      assert.ok(target.above, 'the box stands above the selection');
      await screenshot(wd, 'practice-day-selection-box.png');

      ollama.replies.push('Lumbago is pain in the lower back.');
      await wd.actions({ async: true }).move(at(target.x, target.y)).click().perform();
      await waitFor(() => ollama.chats.length === 1, 15000, 'the request at the model server');
      const sent = ollama.chats[0].messages.map((m) => m.content).join('\n');
      assert.ok(sent.includes('lumbago'), sent);
      const box = await wd.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Explain"]')), 10000);
      await wd.wait(async () => (await box.getText()).includes('Lumbago is pain in the lower back.'), 15000);
      await screenshot(wd, 'practice-day-explained.png');
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => (await wd.findElements(By.css('[role="dialog"][aria-label="Explain"]'))).length === 0, 5000, 'the box closed');
    });

    await t.test('Shift+Tab walks around inside the settings dialog and never leaves it', async () => {
      await wd.findElement(By.css('button[title="Settings"]')).click();
      await wd.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
      // The report keeps its selection under the dialog, but not its box of actions.
      const floating = await wd.executeScript(
        `return [...document.querySelectorAll('.mv-selection-tooltip')].some((t) => {
           const r = t.getBoundingClientRect();
           const at = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
           return !!at && t.contains(at);
         })`,
      );
      assert.equal(floating, false, 'no selection box over the dialog');
      const count = await wd.executeScript(`return document.querySelector('[role="dialog"]').querySelectorAll('button, input, select, textarea, [tabindex="0"]').length`);
      for (let i = 0; i < count + 3; i++) {
        await shiftTab(wd);
        const focus = await focusInDialog(wd, '[role="dialog"]');
        assert.ok(focus.inside, `after ${i + 1} × Shift+Tab the focus is on ${focus.what}, outside the dialog`);
      }
      await screenshot(wd, 'practice-day-settings-after-shift-tab.png');
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => (await wd.findElements(By.css('[role="dialog"]'))).length === 0, 5000, 'the settings closed');
    });

    await t.test('"Delete episode?" opens on Cancel: Enter keeps the episode, and Shift+Tab stays in the question', async () => {
      await chooseRowAction(wd, await wd.findElement(sidebarRow('2026-05-04')), 'Delete');
      const question = await wd.wait(until.elementLocated(By.css('[role="alertdialog"]')), 5000);
      const asked = await wd.executeScript('return arguments[0].innerText', question);
      assert.ok(asked.includes('Delete episode?'), asked);
      assert.equal(await wd.executeScript('return document.activeElement.textContent.trim()'), 'Cancel');
      for (let i = 0; i < 4; i++) {
        await shiftTab(wd);
        const focus = await focusInDialog(wd, '[role="alertdialog"]');
        assert.ok(focus.inside, `after ${i + 1} × Shift+Tab the focus is on ${focus.what}`);
      }
      await screenshot(wd, 'practice-day-question-after-shift-tab.png');
      // Back on Cancel (the question has three controls), then Enter.
      await shiftTab(wd);
      await shiftTab(wd);
      assert.equal(await wd.executeScript('return document.activeElement.textContent.trim()'), 'Cancel');
      await wd.actions({ async: true }).sendKeys(Key.ENTER).perform();
      await waitFor(async () => (await wd.findElements(By.css('[role="alertdialog"]'))).length === 0, 5000, 'the question closed');
      assert.ok(existsSync(join(vault, PERSON, DOMAIN, EPISODE)), 'the episode is still there');
    });
  } finally {
    await quitWithin(wd);
    driver.kill();
    ollama.close();
  }
});
