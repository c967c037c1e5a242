// The default vault in the real window: nothing is chosen in Settings, and every road still
// works on it. A stored recording is transcribed (a fake speech-to-text server on 127.0.0.1)
// and revealed, a file of the files view opens with the system (a desktop handler that only
// writes down what it was asked to open), privacy "open" is saved and read back after a
// restart, and a template saved to the library is there after a restart with local storage
// gone. Run inside xvfb-run as: node --test default_vault.e2e.mjs with MV_BUILD_DIR set.
// Screenshots of the steps go to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import {
  By,
  clickRow,
  defaultVault,
  must,
  pageReady,
  quitWithin,
  reloadWithVault,
  scratch,
  screenshot,
  startDriver,
  until,
  waitFor,
  limit,
} from './support.mjs';

const ENV = 'default-vault';
const PERSON = 'Ida Veld (1979-07-07)';
const DOMAIN = 'Occupational Medicine';
const EPISODE = 'Episode_2026-02-02';
const RECORDING = 'intake.ogg';
const TRANSCRIPT = 'She lifts crates on the night shift.';
const TEMPLATE = 'Return-to-work letter';
const OPEN_TITLE = 'This vault sends text to the AI as-is — names are not protected. Change under Settings → Privacy.';

// A desktop handler that only writes down what it was asked to open, the default for folders
// and PDF files in the private data and configuration folders of the program.
function recordingHandler() {
  const base = join(scratch, ENV);
  const log = join(base, 'opened.log');
  const apps = join(base, 'data', 'applications');
  const config = join(base, 'config');
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  const script = join(base, 'record-open');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(apps, 'mv-test-open.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=inode/directory;application/pdf;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(config, 'mimeapps.list'),
    '[Default Applications]\ninode/directory=mv-test-open.desktop\napplication/pdf=mv-test-open.desktop\n',
  );
  return { opened: () => (existsSync(log) ? readFileSync(log, 'utf8') : ''), env: { XDG_CONFIG_HOME: config } };
}

// The cloud speech-to-text service: every transcription answers TRANSCRIPT.
function startSpeechToText() {
  const requests = [];
  const server = createServer((req, res) => {
    let size = 0;
    req.on('data', (c) => (size += c.length));
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, size, authorization: req.headers.authorization });
      if (req.method === 'POST' && req.url === '/v1/audio/transcriptions') {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ text: TRANSCRIPT, segments: [{ start: 0, end: 2, text: TRANSCRIPT }] }));
        return;
      }
      res.writeHead(404, { 'content-type': 'application/json' });
      res.end('{"error":"not found"}');
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, requests, close: () => server.close() });
    });
  });
}

// The program writes through a temporary file and a rename, so a file listed a moment ago may be gone.
function readIfThere(file) {
  try {
    return readFileSync(file, 'utf8');
  } catch {
    return '';
  }
}

const pageText = (wd) => wd.executeScript('return document.body.innerText;');

async function clickButton(wd, text, within = '') {
  const button = await wd.wait(until.elementLocated(By.xpath(`${within}//button[normalize-space(.)="${text}"]`)), 10000);
  await wd.wait(until.elementIsEnabled(button), 10000);
  await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', button);
  await button.click();
}

// The entry `label` of the action menu of the sidebar row `testId` that shows `text`.
async function rowAction(wd, testId, text, label) {
  const actions = await wd.executeScript(
    `const [testId, text] = arguments;
     const row = [...document.querySelectorAll('[data-testid="' + testId + '"]')].find((r) => r.textContent.includes(text));
     return row ? row.querySelector('button[aria-label="Actions"]') : null;`,
    testId,
    text,
  );
  assert.ok(actions, `the ${testId} row "${text}" has an action menu`);
  await wd.executeScript('arguments[0].click()', actions);
  const item = await wd.wait(until.elementLocated(By.xpath(`//*[@role="menu"]//button[normalize-space(.)="${label}"]`)), 5000);
  await item.click();
}

const settingsDialog = '//*[@data-testid="settings-dialog"]';
const libraryDialog = '//*[@data-testid="library-manager"]';

test('the default vault: recordings, files, settings and library without a chosen folder', { timeout: limit(420000) }, async (t) => {
  const handler = recordingHandler();
  const stt = await startSpeechToText();
  const vault = defaultVault(ENV);
  let program = await startDriver(ENV, handler.env);
  const restart = async () => {
    await quitWithin(program.wd);
    program.driver.kill();
    program = await startDriver(ENV, handler.env);
    await pageReady(program.wd, 30000);
  };
  try {
    await pageReady(program.wd, 30000);

    await t.test('a stored recording is transcribed into the session text and revealed in its folder', async () => {
      const { wd } = program;
      await must(wd, 'save_patient_metadata', {
        patient: PERSON,
        metadata: { name: 'Ida Veld', first_name: 'Ida', last_name: 'Veld', date_of_birth: '1979-07-07' },
      });
      await must(wd, 'save_episode_metadata', {
        patient: PERSON,
        episode: EPISODE,
        specialty: DOMAIN,
        firstSickDayDate: '2026-02-02',
        isPreventative: false,
      });
      const recordings = join(vault, PERSON, DOMAIN, EPISODE, 'Recordings');
      mkdirSync(recordings, { recursive: true });
      writeFileSync(join(recordings, RECORDING), 'OggS fake opus audio');
      writeFileSync(join(vault, PERSON, DOMAIN, 'letter.pdf'), '%PDF-1.4\n');
      // The cloud credential the page would get from the cloud account, pointing at the fake service.
      await wd.executeScript(
        `localStorage.setItem('mv_llm_settings', JSON.stringify({
           activeProfileId: 'default-mavrel-cloud',
           profiles: [{ id: 'default-mavrel-cloud', name: 'Mavrel Cloud (Opus 5)', provider: 'mavrel-cloud',
                        model: 'claude-opus-5', maxTokens: 16384, temperature: 0.4 }],
           credentials: { 'mavrel-cloud': { apiKey: 'cloud-credential', endpoint: arguments[0] } } }));`,
        stt.url,
      );
      await reloadWithVault(wd, By.css('[data-testid="person-node"]'), 30000);
      await clickRow(wd, 'Ida Veld');
      await clickRow(wd, DOMAIN);
      await clickRow(wd, 'Episode 2026-02-02');

      await rowAction(wd, 'recording-item', RECORDING, 'Transcribe');
      await waitFor(() => stt.requests.some((r) => r.url === '/v1/audio/transcriptions'), 20000, 'the transcription request');
      await waitFor(async () => (await pageText(wd)).includes(TRANSCRIPT), 20000, 'the transcript in the session text');
      assert.ok(!(await pageText(wd)).includes('Please set a vault path'));
      await screenshot(wd, 'default-vault-1-transcribed.png');

      await rowAction(wd, 'recording-item', RECORDING, 'Reveal in Finder');
      await waitFor(() => handler.opened().includes('Recordings'), 15000, 'the recording shown in its folder');
    });

    await t.test('a file of the files view opens with the system', async () => {
      const { wd } = program;
      await clickRow(wd, DOMAIN);
      const file = await wd.wait(until.elementLocated(By.xpath('//section[@aria-label="Files"]//button[normalize-space(.)="letter.pdf"]')), 15000);
      await file.click();
      await waitFor(() => handler.opened().includes('letter.pdf'), 15000, 'the letter opened');
      assert.ok(!(await pageText(wd)).includes('Please set a vault path'));
      await screenshot(wd, 'default-vault-2-files-view.png');
    });

    await t.test('privacy "open" saved in Settings holds after a restart', async () => {
      const { wd } = program;
      await (await wd.wait(until.elementLocated(By.css('button[title="Settings"]')), 15000)).click();
      await wd.wait(until.elementLocated(By.xpath(settingsDialog)), 10000);
      const open = await wd.findElement(By.xpath(`${settingsDialog}//input[@aria-label="Send my text as it is"]`));
      await wd.executeScript('arguments[0].scrollIntoView({block: "center"}); arguments[0].click();', open);
      await clickButton(wd, 'Send as it is', '//*[@role="alertdialog"]');
      await clickButton(wd, 'Save Settings', settingsDialog);
      const file = join(vault, '_meta', 'settings.json');
      await waitFor(() => existsSync(file) && JSON.parse(readFileSync(file, 'utf8')).privacyMode === 'open', 10000, 'the settings document');

      await restart();
      const badge = await program.wd.wait(until.elementLocated(By.css('[data-testid="privacy-badge"]')), 15000);
      await waitFor(async () => (await badge.getAttribute('title')) === OPEN_TITLE, 15000, 'the vault in the mode "open"');
      await screenshot(program.wd, 'default-vault-3-open-after-restart.png');
    });

    await t.test('a template saved to the library is there after a restart, from the vault alone', async () => {
      let { wd } = program;
      await (await wd.wait(until.elementLocated(By.css('button[title="Library — templates, snippets, prompts"]')), 15000)).click();
      await wd.wait(until.elementLocated(By.xpath(libraryDialog)), 10000);
      await (await wd.findElement(By.xpath(`${libraryDialog}//*[@role="tab"][normalize-space(.)="Templates"]`))).click();
      await clickButton(wd, 'Add Template', libraryDialog);
      const names = await wd.findElements(By.xpath(`${libraryDialog}//input[@aria-label="Template name"]`));
      const name = names.at(-1);
      await name.clear();
      await name.sendKeys(TEMPLATE);
      await clickButton(wd, 'Save', libraryDialog);
      const templates = join(vault, '_meta', 'library', 'templates');
      await waitFor(
        () => existsSync(templates) && readdirSync(templates).some((f) => !f.endsWith('.tmp') && readIfThere(join(templates, f)).includes(TEMPLATE)),
        10000,
        'the template in the vault',
      );

      await wd.executeScript('localStorage.clear();');
      await restart();
      wd = program.wd;
      await (await wd.wait(until.elementLocated(By.css('button[title="Library — templates, snippets, prompts"]')), 15000)).click();
      await wd.wait(until.elementLocated(By.xpath(libraryDialog)), 10000);
      await (await wd.findElement(By.xpath(`${libraryDialog}//*[@role="tab"][normalize-space(.)="Templates"]`))).click();
      await waitFor(
        () =>
          wd.executeScript(
            `const d = document.querySelector('[data-testid="library-manager"]');
             return d.innerText.includes(arguments[0]) || [...d.querySelectorAll('input')].some((i) => i.value === arguments[0]);`,
            TEMPLATE,
          ),
        15000,
        'the saved template in the library',
      );
      await wd.executeScript(
        `const d = document.querySelector('[data-testid="library-manager"]');
         const hit = [...d.querySelectorAll('*')].find((el) => el.childElementCount === 0 && el.textContent.trim() === arguments[0]);
         if (hit) hit.scrollIntoView({ block: 'center' });`,
        TEMPLATE,
      );
      await screenshot(wd, 'default-vault-4-library-after-restart.png');
    });
  } finally {
    await quitWithin(program.wd);
    program.driver.kill();
    stt.close();
  }
});
