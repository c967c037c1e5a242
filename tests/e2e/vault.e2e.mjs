// The vault browser in the real window: a person's overview opened from the sidebar, then the
// person edited (a new first name) and saved, which renames the person's folder on disk and shows
// the new name in the sidebar. Run inside xvfb-run as: node --test vault.e2e.mjs with
// MV_BUILD_DIR set. Screenshots of the overview and of the sidebar after the rename go to
// $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, call, defaultVault, Key, must, screenshot, startDriver, until, waitFor, quitWithin, reloadWithVault, storeConsultation, limit } from './support.mjs';

const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';
const PERSON = 'Carla Jansen (1981-04-12)';
const RENAMED = 'Carlijn Jansen (1981-04-12)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-02-10';
const OVERVIEW = '[role="dialog"][aria-label="Person overview"]';

// The person rows of the sidebar, by their shown text.
const personRows = (wd) =>
  wd.executeScript(`return [...document.querySelectorAll('[data-testid="person-node"]')].map((r) => r.textContent.trim());`);

// A button inside the person row that shows `name`, found by its title.
async function personRowButton(wd, name, title) {
  const button = await wd.executeScript(
    `const [name, title] = arguments;
     const row = [...document.querySelectorAll('[data-testid="person-node"]')].find((r) => r.textContent.includes(name));
     return row ? row.querySelector('button[title="' + title + '"]') : null;`,
    name,
    title,
  );
  assert.ok(button, `the row of ${name} has a button "${title}"`);
  return button;
}

// The input of the person editor labelled `label`.
function editorInput(wd, label) {
  return wd.executeScript(
    `const label = [...document.querySelectorAll('[role="dialog"] label')].find((l) => l.textContent.trim().startsWith(arguments[0]));
     return label && label.htmlFor ? document.getElementById(label.htmlFor) : null;`,
    label,
  );
}

test('vault browser: overview from the sidebar, then a renamed person', { timeout: limit(300000) }, async (t) => {
  const { wd, driver } = await startDriver('vault-browser');
  const vault = defaultVault('vault-browser');
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 30000);
    const folder = await must(wd, 'create_patient', {
      name: 'Carla Jansen',
      dateOfBirth: '1981-04-12',
      companyName: null,
      department: null,
      personRoles: ['client'],
      bigRegistration: null,
    });
    assert.equal(folder, PERSON);
    // The record as the person editor stores it: first and last name apart.
    const record = await must(wd, 'get_patient_metadata', { patient: PERSON });
    await must(wd, 'save_patient_metadata', { patient: PERSON, metadata: { ...record, first_name: 'Carla', last_name: 'Jansen' } });
    await storeConsultation(wd, {
      patient: PERSON,
      episode: EPISODE,
      specialty: DOMAIN,
      sickSince: '2026-02-10',
      title: `${EPISODE} - Consultation 2026-02-11`,
      content: '# Consultation\n\nThe person works four hours a day.',
    });
    await reloadWithVault(wd, By.css('[data-testid="person-node"]'), 30000);

    await t.test('the overview of a person opens from its sidebar row and Escape closes it', async () => {
      assert.deepEqual(await personRows(wd), ['Carla Jansen']);
      await (await personRowButton(wd, 'Carla Jansen', 'Person overview')).click();
      const overview = await wd.wait(until.elementLocated(By.css(OVERVIEW)), 10000);
      // Loaded once it shows what it found (or that it failed); before its first load starts it
      // shows neither that nor "Loading overview…".
      await waitFor(
        async () => {
          const shown = await overview.getText();
          return !shown.includes('Loading overview…') && (shown.includes('Recent sessions') || shown.includes('Could not load overview'));
        },
        15000,
        'the overview loaded',
      );
      const text = await overview.getText();
      assert.ok(text.includes('Carla Jansen'), text);
      assert.ok(text.includes('Recent sessions'), text);
      assert.ok(!text.includes('Could not load overview'), text);
      await screenshot(wd, 'vault-overview.png');
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await waitFor(async () => (await wd.findElements(By.css(OVERVIEW))).length === 0, 5000, 'the overview closed');
    });

    await t.test('a new first name saved in the person editor renames the folder and the sidebar row', async () => {
      await (await personRowButton(wd, 'Carla Jansen', 'Actions')).click();
      const edit = await wd.wait(until.elementLocated(By.xpath('//*[@role="menu"]//button[normalize-space(.)="Edit"]')), 5000);
      await edit.click();
      const first = await waitFor(async () => {
        const input = await editorInput(wd, 'First Name');
        return input && (await input.getAttribute('value')) === 'Carla' ? input : null;
      }, 15000, 'the person editor with the record loaded').catch(async (e) => {
        await screenshot(wd, 'vault-editor-failed.png');
        throw e;
      });
      await first.clear();
      await first.sendKeys('Carlijn');
      const save = await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"]//button[normalize-space(.)="Save"]')), 5000);
      await wd.wait(until.elementIsEnabled(save), 5000);
      await save.click();

      // The folder is renamed first, then the record is written into it.
      await waitFor(() => existsSync(join(vault, RENAMED)) && !existsSync(join(vault, PERSON)), 15000, 'the renamed folder');
      await waitFor(() => /first_name: Carlijn/.test(readFileSync(join(vault, RENAMED, 'person.md'), 'utf8')), 10000, 'the new first name in the record');
      assert.ok(existsSync(join(vault, RENAMED, DOMAIN, EPISODE)), 'the episode moved with the person');
      await waitFor(async () => (await wd.findElements(By.css('[role="dialog"]'))).length === 0, 10000, 'the editor closed');
      await waitFor(async () => JSON.stringify(await personRows(wd)) === JSON.stringify(['Carlijn Jansen']), 10000, 'the sidebar shows the new name');
      await screenshot(wd, 'vault-renamed.png');
    });
  } finally {
    await quitWithin(wd);
    driver.kill();
  }
});

// The reports in progress are read after the vault's index, seconds into the start of a large
// vault; their box opens above the person list. The rows under the pointer stay where they are.
test('vault sidebar: the person rows stay in place when the reports in progress arrive', { timeout: limit(240000) }, async () => {
  const { wd, driver } = await startDriver('sidebar-anchor');
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 30000);
    // More persons than the list shows at once, and an episode to write a report into.
    for (let i = 0; i < 60; i++) {
      await must(wd, 'create_patient', {
        name: `Person ${String(i).padStart(2, '0')}`,
        dateOfBirth: '1980-01-01',
        companyName: null,
        department: null,
        personRoles: ['client'],
        bigRegistration: null,
      });
    }
    await reloadWithVault(wd, By.css('[data-testid="person-node"]'), 30000);
    assert.equal(await wd.executeScript(`return document.querySelector('section[aria-label="In progress"]') === null;`), true);
    // The row at a point near the foot of the list, and where it stands.
    const rowAt = (point) =>
      wd.executeScript(
        `const [point] = arguments;
         const list = document.querySelector('[data-testid="sidebar-scroll"]');
         const r = list.getBoundingClientRect();
         const p = point || { x: r.left + 40, y: r.bottom - 40 };
         const row = document.elementFromPoint(p.x, p.y)?.closest('[data-testid="person-node"]');
         return row ? { point: p, text: row.textContent.trim(), top: row.getBoundingClientRect().top } : null;`,
        point ?? null,
      );
    const before = await rowAt();
    assert.ok(before, 'a person row at the foot of the list');

    // A background report whose model cannot be reached: it fails at once and stays in progress.
    const started = await call(wd, 'start_background_report_generation', {
      title: 'Consultation',
      reportType: 'consultation',
      patientName: 'Person 00 (1980-01-01)',
      episodeName: 'Episode_2026-03-01',
      specialty: DOMAIN,
      provider: 'ollama',
      model: 'llama3',
      apiKey: '',
      maxTokens: 64,
      temperature: 0,
      systemPrompt: 'S',
      userPrompt: 'U',
      endpoint: 'http://127.0.0.1:9',
    });
    assert.ok(started.ok, JSON.stringify(started.error));
    await wd.wait(until.elementLocated(By.css('section[aria-label="In progress"]')), 20000);
    // Two frames for the box to be laid out and drawn.
    await wd.executeAsyncScript(`const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
    await screenshot(wd, 'vault-sidebar-in-progress.png');
    const after = await rowAt(before.point);
    assert.ok(after, 'a person row under the same point');
    assert.equal(after.text, before.text, 'the same row under the pointer');
    assert.ok(Math.abs(after.top - before.top) < 1, `the row moved from ${before.top} to ${after.top}`);
  } finally {
    await quitWithin(wd);
    driver.kill();
  }
});
