// The tools in the real window: a question about a person answered by a fake local model server,
// and an appointment moved in the calendar, its report's front matter changed on disk.
// Run inside xvfb-run as: node --test tools.e2e.mjs with MV_BUILD_DIR set. Screenshots of the
// steps go to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, call, chooseRowAction, defaultVault, Key, must, startDriver, until, waitFor, windowPng, quitWithin, storeConsultation, reloadWithVault, limit, startFakeOllama } from './support.mjs';

const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';
const ENV = 'tools';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-11-02';

async function shot(wd, name) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, `${name}.png`), await windowPng(wd));
}

const textOf = (wd, el) => wd.executeScript('return arguments[0].innerText;', el);

// Local calendar dates, as the calendar reads them.
const pad = (n) => String(n).padStart(2, '0');
const dayKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const inDays = (n) => {
  const d = new Date();
  d.setHours(12, 0, 0, 0);
  d.setDate(d.getDate() + n);
  return d;
};

// The dialog with that title.
const dialogTitled = (title) => By.xpath(`//*[@role="dialog"][.//*[normalize-space(.)="${title}"]]`);

test('tools: a question about a person, and an appointment rescheduled', { timeout: limit(240000) }, async (t) => {
  const ollama = await startFakeOllama();
  const { wd, driver } = await startDriver(ENV);
  const vault = defaultVault(ENV);
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 20000);
    const person = await must(wd, 'create_patient', { name: 'Carla Jansen', dateOfBirth: '1975-04-12' });
    const folder = typeof person === 'string' ? person : 'Carla Jansen (1975-04-12)';
    // The person editor keeps the name's parts; the surname is what a question protects.
    const metadata = await must(wd, 'get_patient_metadata', { patient: folder });
    await must(wd, 'save_patient_metadata', { patient: folder, metadata: { ...metadata, first_name: 'Carla', last_name: 'Jansen' } });
    const start = `${dayKey(inDays(1))}T10:30`;
    const file = await storeConsultation(wd, {
      patient: folder,
      episode: EPISODE,
      specialty: DOMAIN,
      sickSince: '2026-11-02',
      title: `${EPISODE} - Consultation`,
      content: '# Consultation\n\nCarla Jansen has knee pain after a fall on the stairs at work.',
      appointmentDatetime: start,
    });
    const reportPath = join(vault, folder, DOMAIN, EPISODE, 'Reports', file);
    assert.match(readFileSync(reportPath, 'utf8'), new RegExp(`appointment_datetime: ['"]?${start}`));

    // The local model profile points at the fake server; the vault index is shown.
    await wd.executeScript(
      `localStorage.setItem('mv_llm_settings', JSON.stringify(arguments[0]));`,
      {
        activeProfileId: 'default-ollama',
        profiles: [{ id: 'default-ollama', name: 'Llama 3 (Local)', provider: 'ollama', model: 'llama3', maxTokens: 4096, temperature: 0.7 }],
        credentials: { ollama: { apiKey: ollama.url } },
      },
    );
    await reloadWithVault(wd);

    await t.test('a question about a person is answered in the dialog from the person’s reports', async () => {
      const row = await wd.wait(
        until.elementLocated(By.xpath('//aside[@aria-label="Vault"]//*[contains(normalize-space(.), "Carla Jansen")][not(*[contains(normalize-space(.), "Carla Jansen")])]')),
        15000,
      );
      await chooseRowAction(wd, row, 'Ask Question');
      const dialog = await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"][.//*[starts-with(normalize-space(.), "Ask about")]]')), 10000);
      assert.match(await textOf(wd, dialog), /I will answer based on all reports across all sick leaves for this person\./);

      ollama.replies.push('[Q001] reports knee pain after a fall at work.');
      const editor = await dialog.findElement(By.css('.cm-content'));
      await editor.click();
      await wd.actions({ async: true }).sendKeys('What happened at work?').perform();
      await shot(wd, 'tools-1-question');
      await dialog.findElement(By.css('button[title="Send question (Cmd+Enter)"]')).click();
      const answer = await wd.wait(until.elementLocated(By.css('[data-testid="qa-pair"] [data-testid="answer"]')), 20000);
      await waitFor(async () => (await textOf(wd, answer)).includes('Jansen reports knee pain'), 10000, 'the answer with the name restored');
      const pair = await wd.findElement(By.css('[data-testid="qa-pair"]'));
      assert.match(await textOf(wd, pair), /What happened at work\?/);
      await shot(wd, 'tools-2-answer');

      // The person's report went to the model with the surname protected.
      const sent = ollama.chats.at(-1).messages.map((m) => m.content).join('\n');
      assert.ok(sent.includes('knee pain after a fall on the stairs'), `the report went along:\n${sent}`);
      assert.ok(!sent.includes('Jansen'), 'the surname did not leave the computer');
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await wd.wait(() => wd.executeScript(`return !document.querySelector('[role="dialog"]');`), 10000);
    });

    await t.test('an appointment is rescheduled in the calendar and its report changes on disk', async () => {
      await wd.findElement(By.css('button[title="Calendar — all appointments"]')).click();
      const calendar = await wd.wait(until.elementLocated(dialogTitled('Calendar')), 10000);
      // The month in view shows tomorrow's appointment from the read of its own days.
      const monthCell = await waitFor(
        () =>
          wd.executeScript(
            `const [day] = arguments;
             const cell = document.querySelector('[data-testid="month-view"] [data-day="' + day + '"]');
             return cell && cell.innerText.includes('10:30') ? cell.innerText : null;`,
            dayKey(inDays(1)),
          ),
        10000,
        "tomorrow's appointment in the month",
      );
      assert.match(monthCell, /Carla Jansen/);
      await shot(wd, 'tools-3-calendar-month');
      await calendar.findElement(By.xpath('.//button[@role="tab"][normalize-space(.)="agenda"]')).click();
      const rowAt = (day) =>
        wd.executeScript(
          `const [day] = arguments;
           const rows = [...document.querySelectorAll('[data-testid="agenda-view"] section[data-day]')];
           const at = rows.find((r) => r.getAttribute('data-day') === day);
           return at ? at.innerText : null;`,
          day,
        );
      const before = await waitFor(() => rowAt(dayKey(inDays(1))), 10000, 'the appointment in the list');
      assert.match(before, /Tomorrow/);
      assert.match(before, /10:30/);
      assert.match(before, /Carla Jansen/);
      await shot(wd, 'tools-3-calendar');

      const reschedule = await calendar.findElement(By.xpath(`.//section[@data-day="${dayKey(inDays(1))}"]//button[normalize-space(.)="Reschedule"]`));
      await wd.executeScript('arguments[0].click()', reschedule);
      const dialog = await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"][.//input[@type="datetime-local"]]')), 10000);
      assert.match(await textOf(wd, dialog), /Carla Jansen[\s\S]*Occupational Medicine · Episode_2026-11-02 - Consultation/);
      const input = await dialog.findElement(By.css('input[type="datetime-local"]'));
      assert.equal(await input.getAttribute('value'), start);
      await wd.sleep(400);
      await shot(wd, 'tools-4a-reschedule-opened');
      const moved = `${dayKey(inDays(3))}T14:15`;
      await wd.executeScript(
        `const [el, v] = arguments;
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, v);
         el.dispatchEvent(new Event('input', { bubbles: true }));`,
        input,
        moved,
      );
      await wd.sleep(400);
      await shot(wd, 'tools-4-reschedule');
      await dialog.findElement(By.xpath('.//button[normalize-space(.)="Save"]')).click();

      await waitFor(async () => (await rowAt(dayKey(inDays(1)))) === null, 10000, 'the old day emptied');
      const after = await waitFor(() => rowAt(dayKey(inDays(3))), 10000, 'the appointment on its new day');
      assert.match(after, /14:15/);
      assert.match(after, /Carla Jansen/);
      await shot(wd, 'tools-5-moved');
      const text = readFileSync(reportPath, 'utf8');
      assert.match(text, new RegExp(`appointment_datetime: ['"]?${moved}`));
      assert.ok(text.includes('knee pain after a fall on the stairs'), 'the report text stays');
    });
  } finally {
    try {
      await shot(wd, 'tools');
    } catch (e) {
      console.error('screenshot failed:', e);
    }
    await quitWithin(wd);
    driver.kill();
    ollama.close();
  }
});
