// Accessibility in the real window: the main view and each of its large dialogs (settings,
// library, calendar, time tracking, health journal, person editor) checked with axe-core; none
// may have a violation of serious or critical impact. The main view is checked as it stands with
// the most on it: the notice of a failed update check shown and a report with headings open, so
// that the report editor shows its outline.
// Run inside xvfb-run as: node --test accessibility.e2e.mjs with MV_BUILD_DIR set.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  By,
  Key,
  chooseRowAction,
  clickRow,
  freePort,
  limit,
  must,
  quitWithin,
  reloadWithVault,
  screenshot,
  startDriver,
  storeConsultation,
  until,
} from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../ui/package.json'));
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const ENV = 'accessibility';

// The serious and critical violations inside `context` (a CSS selector; the whole page when
// absent), each with the elements that show it.
async function violations(wd, context) {
  // The page's content policy allows no evaluated text, so the checker comes in as a script of
  // the driver's own.
  if (!(await wd.executeScript('return !!window.axe;'))) await wd.executeScript(`${axeSource}\nreturn true;`);
  const found = await wd.executeAsyncScript(
    `const [context, done] = arguments;
     window.axe
       .run(context ? document.querySelector(context) : document, { resultTypes: ['violations'] })
       .then((r) => done(r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                                                   nodes: v.nodes.map((n) => n.target.join(' ')) }))),
             (e) => done([{ id: 'axe-failed', impact: 'critical', help: String(e), nodes: [] }]));`,
    context ?? null,
  );
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

// The violations of the main view as it is scrolled to each of its parts in turn: axe judges the
// colours only of what is in view, and the stacked form is taller than the window.
async function violationsOfMainView(wd) {
  const found = new Map();
  for (const part of ['[data-testid="form-column"]', 'section[aria-label="Prompt Source"]', '[data-generation-footer]', '[data-testid="report-panel"]']) {
    await wd.executeScript(`document.querySelector(arguments[0])?.scrollIntoView({ block: 'start' });`, part);
    for (const v of await violations(wd)) {
      const known = found.get(v.id);
      if (known) known.nodes = [...new Set([...known.nodes, ...v.nodes])];
      else found.set(v.id, v);
    }
  }
  return [...found.values()];
}

const describe = (list) => list.map((v) => `${v.id} (${v.impact}): ${v.help}\n    ${v.nodes.slice(0, 5).join('\n    ')}`).join('\n');

async function openDialog(wd, buttonTitle) {
  await wd.findElement(By.css(`button[title="${buttonTitle}"]`)).click();
  await wd.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
}

async function closeDialog(wd) {
  await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
  await wd.wait(() => wd.executeScript(`return !document.querySelector('[role="dialog"]');`), 10000);
}

test('accessibility: the main view and its dialogs have no serious or critical violation', { timeout: limit(240000) }, async (t) => {
  // The update manifest's address is a port on this machine where nothing listens: the update
  // check fails and its notice, with Retry, stays above the page.
  const manifest = `https://127.0.0.1:${await freePort()}/latest.json`;
  const { wd, driver } = await startDriver(ENV, { MAVREL_E2E_UPDATE_ENDPOINT: manifest });
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 20000);
    await must(wd, 'create_patient', { name: 'Ada Lovel', dateOfBirth: '1980-02-03' });
    await storeConsultation(wd, {
      patient: 'Ada Lovel (1980-02-03)',
      episode: 'Episode_2026-03-02',
      specialty: 'Occupational Medicine',
      sickSince: '2026-03-02',
      title: 'Episode_2026-03-02 - Consultation 2026-03-04',
      content: '# Consultation\n\n## Findings\n\nShoulder pain at work.\n\n## Advice\n\nLighter duties for two weeks.',
    });
    await reloadWithVault(wd);

    await t.test('main view, with the update notice and the empty report panel', async () => {
      await wd.wait(
        until.elementLocated(By.xpath('//*[@role="alert"][contains(., "Could not check for updates")]//button[normalize-space(.)="Retry"]')),
        30000,
      );
      await wd.wait(until.elementLocated(By.xpath('//*[normalize-space(.)="No report yet"]')), 20000);
      const found = await violationsOfMainView(wd);
      assert.equal(found.length, 0, describe(found));
    });

    await t.test('main view, with a report and its outline open', async () => {
      for (const row of ['Ada Lovel', 'Occupational Medicine', '2026-03-02']) await clickRow(wd, row);
      const replace = await wd.findElements(By.xpath('//button[normalize-space(.)="Replace"]'));
      if (replace.length > 0) await replace[0].click();
      await clickRow(wd, 'Consultation');
      await wd.wait(until.elementLocated(By.css('[data-testid="report-panel"] nav[aria-label="Outline"] button')), 15000);
      await screenshot(wd, 'accessibility-main.png').catch(() => {});
      const found = await violationsOfMainView(wd);
      assert.equal(found.length, 0, describe(found));
    });

    for (const [name, title] of [
      ['settings', 'Settings'],
      ['library', 'Library — templates, snippets, prompts'],
      ['calendar', 'Calendar — all appointments'],
      ['time tracking', 'Time tracking'],
      ['health journal', 'Health tracking — timeline and questions'],
    ]) {
      await t.test(name, async () => {
        await openDialog(wd, title);
        let found;
        try {
          found = await violations(wd, '[role="dialog"]');
        } finally {
          await closeDialog(wd);
        }
        assert.equal(found.length, 0, describe(found));
      });
    }

    await t.test('person editor', async () => {
      const row = await wd.wait(
        until.elementLocated(By.xpath('//aside[@aria-label="Vault"]//*[contains(normalize-space(.), "Ada Lovel")][not(*[contains(normalize-space(.), "Ada Lovel")])]')),
        15000,
      );
      await chooseRowAction(wd, row, 'Edit');
      await wd.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
      let found;
      try {
        found = await violations(wd, '[role="dialog"]');
      } finally {
        await closeDialog(wd);
      }
      assert.equal(found.length, 0, describe(found));
    });
  } finally {
    await quitWithin(wd);
    driver.kill();
  }
});
