// Consultation workflows in the real window: a stored report reopened from the sidebar, edited
// and updated in place; an episode moved to another domain and still listed with its report.
// Run inside xvfb-run as: node --test workflows.e2e.mjs with MV_BUILD_DIR set. A screenshot of
// the window at the end goes to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, call, chooseRowAction, clickRow, defaultVault, Key, must, sidebarRow, startDriver, until, waitFor, windowPng, quitWithin, reloadWithVault, storeConsultation, limit } from './support.mjs';

const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';
const PERSON = 'Bert Smit (1970-01-01)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-03-01';

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? filesUnder(p) : [p];
  });
}

async function clickButton(wd, text) {
  const button = await wd.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)="${text}"]`)), 10000);
  await wd.wait(until.elementIsEnabled(button), 10000);
  await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', button);
  await button.click();
}

const reportText = (wd) =>
  wd.executeScript(`const el = document.querySelector('[data-testid="report-panel"] .cm-content'); return el ? el.innerText : '';`);

test('workflows: reopen, edit and update a report; move its episode to another domain', { timeout: limit(300000) }, async (t) => {
  const { wd, driver } = await startDriver('workflows');
  const vault = defaultVault('workflows');
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 20000);
    const specialties = await must(wd, 'get_specialties_list', {});
    const other = specialties.map((s) => s.name).find((n) => n !== DOMAIN);
    assert.ok(other, 'a second domain exists');
    const file = await storeConsultation(wd, {
      patient: PERSON,
      episode: EPISODE,
      specialty: DOMAIN,
      sickSince: '2026-03-01',
      title: `${EPISODE} - Consultation 2026-03-02`,
      content: '# Consultation\n\nFirst text of the report.',
    });
    await must(wd, 'create_specialty_folder', { patient: PERSON, specialtyName: other });
    await reloadWithVault(wd);

    await t.test('a stored report opens from the sidebar, is edited and updated in its file', async () => {
      for (const row of ['Bert Smit', DOMAIN, '2026-03-01']) await clickRow(wd, row);
      await clickRow(wd, 'Consultation');
      await waitFor(async () => (await reportText(wd)).includes('First text of the report.'), 15000, 'the report in the panel');
      // The click must land in the editor: a notice appearing above the page (such as the update
      // check's) moves everything below it down between finding the editor and clicking it.
      const editor = await wd.findElement(By.css('[data-testid="report-panel"] .cm-content'));
      await waitFor(
        async () => {
          await editor.click();
          return wd.executeScript(`return document.activeElement === document.querySelector('[data-testid="report-panel"] .cm-content');`);
        },
        5000,
        'the report editor focused',
      );
      await wd.actions({ async: true }).keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).sendKeys(Key.ENTER, 'Edited in the window.').perform();
      // The typed line is in the editor before the update is asked for; if it is not, the failure
      // says where the keys went.
      await waitFor(async () => (await reportText(wd)).includes('Edited in the window.'), 5000, 'the typed line in the editor').catch(async (e) => {
        const where = await wd.executeScript(
          `const a = document.activeElement; return (a ? a.tagName + '.' + a.className : 'none') + ' | editor: ' + JSON.stringify(document.querySelector('[data-testid="report-panel"] .cm-content')?.innerText);`,
        );
        throw new Error(`${e.message}; focus and editor text: ${where}`);
      });
      await clickButton(wd, 'Update Report');
      const path = join(vault, PERSON, DOMAIN, EPISODE, 'Reports', file);
      await waitFor(() => existsSync(path) && readFileSync(path, 'utf8').includes('Edited in the window.'), 15000, 'the updated file').catch(async (e) => {
        const page = await wd.executeScript(`return document.querySelector('[data-testid="report-panel"]')?.innerText.slice(0, 400);`);
        throw new Error(`${e.message}; the file: ${JSON.stringify(existsSync(path) ? readFileSync(path, 'utf8') : null)}; the panel: ${JSON.stringify(page)}`);
      });
      const text = readFileSync(path, 'utf8');
      assert.ok(text.includes('First text of the report.'));
      assert.equal(filesUnder(join(vault, PERSON)).filter((f) => f.includes('/Reports/') && f.endsWith('.md')).length, 1, 'no second report was made');
      // The person overview opens after the update, marked as just saved; Escape closes it.
      const overview = await wd.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Person overview"]')), 10000);
      assert.ok((await overview.getText()).includes('Report saved'));
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(join(artifacts, 'workflows-overview.png'), await windowPng(wd));
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => (await wd.findElements(By.css('[role="dialog"][aria-label="Person overview"]'))).length === 0, 5000, 'the overview closed');
    });

    await t.test('the episode moves to another domain and is listed there with its report', async () => {
      // The move dialog, found by its title.
      const moveDialog = `[...document.querySelectorAll('[role="dialog"]')].find((d) => document.getElementById(d.getAttribute('aria-labelledby') || '')?.textContent.trim() === 'Move Episode')`;
      const dialogOpen = () => wd.executeScript(`return !!${moveDialog};`);
      // The episode row's menu offers the move; the menu is opened again should a refresh of the
      // sidebar have closed it before the click reached it.
      for (let attempt = 1; !(await dialogOpen()); attempt++) {
        const row = await wd.wait(until.elementLocated(sidebarRow('2026-03-01')), 10000);
        await chooseRowAction(wd, row, 'Move to');
        const opened = await waitFor(dialogOpen, 3000, 'the move dialog').catch(() => false);
        if (!opened && attempt === 3) {
          const shown = await wd.executeScript(`return [...document.querySelectorAll('[role="dialog"], [role="menu"]')].map((d) => d.innerText.slice(0, 200));`);
          throw new Error(`the move dialog did not open after three clicks on "Move to"; shown: ${JSON.stringify(shown)}`);
        }
      }
      // The dialog lists the person's domains from the vault index, which refreshes after the
      // update: the domain is chosen once it is listed, and again should a refresh have reset it.
      const chosen = () =>
        wd.executeScript(
          `const v = arguments[0];
           const dialog = ${moveDialog};
           const el = dialog && dialog.querySelector('select');
           if (!el || ![...el.options].some((o) => o.value === v)) return false;
           if (el.value !== v) {
             const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
             set.call(el, v);
             el.dispatchEvent(new Event('change', { bubbles: true }));
             return false;
           }
           const move = [...dialog.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Move');
           return !!move && !move.disabled;`,
          other,
        );
      await waitFor(chosen, 10000, `the domain ${other} chosen in the move dialog`).catch(async (e) => {
        const dialog = await wd.executeScript(
          `const d = ${moveDialog}; return d ? JSON.stringify(d.innerText) + ' options: ' + JSON.stringify([...d.querySelectorAll('option')].map((o) => o.value)) : 'no move dialog open';`,
        );
        throw new Error(`${e.message}; the dialog: ${dialog}`);
      });
      await clickButton(wd, 'Move');
      const moved = join(vault, PERSON, other, EPISODE, 'Reports', file);
      await waitFor(() => existsSync(moved), 15000, 'the moved report');
      assert.ok(readFileSync(moved, 'utf8').includes('Edited in the window.'));
      assert.equal(existsSync(join(vault, PERSON, DOMAIN, EPISODE)), false);

      // The sidebar lists the report as its date and time, under the episode in the new domain.
      const label = `${file.slice(0, 4)}-${file.slice(4, 6)}-${file.slice(6, 8)} ${file.slice(8, 10)}:${file.slice(10, 12)}`;
      const listedUnder = () =>
        wd.executeScript(
          `const [domain, label] = arguments;
           // Shown means: the element is what a click at its centre would hit.
           const seen = (el) => {
             const r = el.getBoundingClientRect();
             if (r.width === 0 || r.height === 0) return false;
             const hit = document.elementFromPoint(r.left + Math.min(r.width / 2, 20), r.top + r.height / 2);
             return !!hit && (hit === el || el.contains(hit) || hit.contains(el));
           };
           const rows = [...document.querySelectorAll('aside[aria-label="Vault"] *')].map((el) => el.children.length === 0 && seen(el) ? (el.textContent || '').trim() : '').filter(Boolean);
           const at = rows.indexOf(domain);
           return at >= 0 && rows.slice(at).some((r) => r.startsWith(label)) && rows.slice(at).some((r) => r.includes('2026-03-01'));`,
          other,
          label,
        );
      // The index refreshes after the move; a domain the tree shows closed is opened.
      const shown = await waitFor(listedUnder, 6000, 'the report listed').catch(() => false);
      if (!shown) {
        await clickRow(wd, other);
        const open = await waitFor(listedUnder, 3000, 'the report listed').catch(() => false);
        if (!open) {
          await clickRow(wd, '2026-03-01');
          // Clicking the episode asks whether to replace the person in the form; keep the form.
          if ((await wd.findElements(By.xpath('//*[normalize-space(.)="Replace current person?"]'))).length > 0) await clickButton(wd, 'Cancel');
        }
        await waitFor(listedUnder, 10000, 'the report listed under the new domain');
      }
      await wd.sleep(300);
    });
  } finally {
    try {
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(join(artifacts, 'workflows.png'), await windowPng(wd));
    } catch (e) {
      console.error('screenshot failed:', e);
    }
    await quitWithin(wd);
    driver.kill();
  }
});
