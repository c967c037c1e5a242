// The main road of the program, end to end: the real window under Xvfb, driven by
// WebKitWebDriver, on a fresh default vault and a fake local model server. Run by
// scripts/test.d/e2e-page as: node --test main_road.e2e.mjs with MV_BUILD_DIR set, inside
// xvfb-run. A screenshot of the window after the road goes to $MV_ARTIFACTS.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import net from 'node:net';
import { driverReady, windowPng, quitWithin, pageReady, limit, standIns, startFakeOllama } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../ui/package.json'));
const { Builder, By, Key, until } = require('selenium-webdriver');

const build = process.env.MV_BUILD_DIR;
assert.ok(build, 'MV_BUILD_DIR must name the build folder');
const e2eBinary = join(build, 'src/shell/mavrel-vuvod-e2e');
const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';

const children = new Set();
function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}
process.on('exit', () => {
  for (const c of children) c.kill('SIGKILL');
});

const scratch = mkdtempSync(join(tmpdir(), 'mv-road-'));
after(() => {
  for (const c of children) c.kill('SIGKILL');
  rmSync(scratch, { recursive: true, force: true });
});

const dataHome = join(scratch, 'data');
function privateEnv() {
  for (const d of ['data', 'cache', 'run', 'home']) mkdirSync(join(scratch, d), { recursive: true });
  return {
    ...process.env,
    ...standIns.env,
    HOME: join(scratch, 'home'),
    XDG_DATA_HOME: dataHome,
    XDG_CACHE_HOME: join(scratch, 'cache'),
    XDG_RUNTIME_DIR: join(scratch, 'run'),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

async function waitFor(check, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 150));
  }
}

async function startProgram() {
  const port = await freePort();
  const driver = track(spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'], env: privateEnv() }));
  await driverReady(port);
  const wd = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: 'mavrel-vuvod', 'webkitgtk:browserOptions': { binary: e2eBinary, args: ['--automation'] } })
    .build();
  return { wd, driver };
}

function call(wd, cmd, args = {}) {
  return wd.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd, args }))
       .then((text) => done(JSON.parse(text)), (e) => done({ ok: false, error: 'bridge: ' + e.message }));`,
    cmd,
    args,
  );
}

function filesUnder(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...filesUnder(p));
    else out.push(p);
  }
  return out;
}

// The editable content of the editor inside the section with that accessible name.
const editorIn = (wd, section) => wd.findElement(By.css(`section[aria-label="${section}"] .cm-content`));

// The text an element shows.
function textOf(wd, element) {
  return wd.executeScript('return arguments[0].innerText.trim();', element);
}

// Fills the input of the dialog field with that label, as typing would.
async function fillField(wd, label, value) {
  const input = await wd.wait(
    until.elementLocated(By.xpath(`//*[@role="dialog"]//label[starts-with(normalize-space(.), "${label}")]/following-sibling::input[1]`)),
    5000,
  );
  await wd.executeScript(
    `const [el, v] = arguments;
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     set.call(el, v);
     el.dispatchEvent(new Event('input', { bubbles: true }));`,
    input,
    value,
  );
}

// Types into whatever has the keyboard focus, as a user does.
async function typeKeys(wd, ...keys) {
  await wd.actions({ async: true }).sendKeys(...keys).perform();
}

async function clickButton(wd, text) {
  const button = await wd.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)="${text}"]`)), 10000);
  await wd.wait(until.elementIsEnabled(button), 10000);
  await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', button);
  await button.click();
}

async function reportText(wd) {
  return wd.executeScript(
    `const el = document.querySelector('[data-testid="report-panel"] .cm-content');
     return el ? el.innerText : '';`,
  );
}

test('the main road: a person, an episode, a report generated, saved and listed', { timeout: limit(280000) }, async (t) => {
  const ollama = await startFakeOllama();
  const { wd, driver } = await startProgram();
  try {
    await pageReady(wd, 20000);

    await t.test('starts on the page with the default vault', async () => {
      assert.equal(await wd.findElement(By.id('app-name')).getText(), 'Mavrel Vuvod');
      const badge = await wd.findElement(By.css('[data-testid="privacy-badge"]'));
      assert.equal(await textOf(wd, badge), 'Default vault');
      assert.equal(await badge.getAttribute('title'), 'This vault protects names before text is sent to the AI.');
    });

    // The local model profile points at the fake server; the vault index is shown.
    await wd.executeScript(
      `localStorage.setItem('mv_llm_settings', JSON.stringify(arguments[0]));
       localStorage.setItem('mv_show_vault', 'true');`,
      {
        activeProfileId: 'default-ollama',
        profiles: [{ id: 'default-ollama', name: 'Llama 3 (Local)', provider: 'ollama', model: 'llama3', maxTokens: 4096, temperature: 0.7 }],
        credentials: { ollama: { apiKey: ollama.url } },
      },
    );

    await t.test('a person is created from the form and the form takes them with a new episode', async () => {
      // The stored model profile is read at start.
      await wd.navigate().refresh();
      await pageReady(wd, 20000);

      const add = await wd.wait(until.elementLocated(By.css('button[title="Add new person"]')), 15000);
      await add.click();
      await wd.wait(until.elementLocated(By.xpath('//*[@role="dialog"]')), 10000);
      await fillField(wd, 'First Name', 'Anna');
      await fillField(wd, 'Last Name', 'Berg');
      await fillField(wd, 'Date of Birth', '1980-05-01');
      await clickButton(wd, 'Create');
      // The editor stays on the person it created; closing it returns to the form.
      await waitFor(() => filesUnder(dataHome).some((f) => f.includes('/Anna Berg (1980-05-01)/')), 20000, 'the person folder');
      await wd.wait(until.elementLocated(By.xpath('//*[@data-testid="case-person"][contains(., "Anna Berg")]')), 20000);
      await clickButton(wd, 'Cancel');
      await wd.wait(async () => (await wd.findElements(By.xpath('//*[@role="dialog"]'))).length === 0, 10000);

      // The first sick day names the new episode.
      const line = await wd.findElement(By.xpath('//section[@aria-label="Case Details"]//div[contains(@class,"cm-line")][starts-with(normalize-space(.), "first_day:")]'));
      await line.click();
      await typeKeys(wd, Key.END, '2026-02-27');
      await wd.sleep(600);
    });

    await t.test('details are typed and a built-in template is chosen', async () => {
      const details = await editorIn(wd, 'Details');
      await details.click();
      await typeKeys(wd, Key.chord(Key.CONTROL, 'a'), '## Medical History', Key.ENTER, 'Back pain since February. Works night shifts at the warehouse.');
      await wd.sleep(400);

      const select = await wd.findElement(By.xpath('//section[@aria-label="Prompt Source"]//button[@aria-haspopup="listbox"]'));
      await select.click();
      const standard = await wd.wait(until.elementLocated(By.xpath('//*[@role="group"][@aria-label="Templates"]//*[@role="option"][contains(., "Standard Report")]')), 5000);
      await standard.click();
    });

    await t.test('Generate writes the model’s text into the report panel with the names restored', async () => {
      ollama.replies.push('# Consultation\n\n[P001] reports back pain since February.\n\n## Advice\n\nGradual return to work.');
      await clickButton(wd, 'Generate');
      await waitFor(async () => (await reportText(wd)).includes('Anna Berg reports back pain'), 20000, 'the report in the panel');
      const sent = ollama.chats.at(-1).messages.map((m) => m.content).join('\n');
      assert.ok(sent.includes('Back pain since February'), `the details went to the model:\n${sent}`);
      assert.ok(!sent.includes('Anna Berg'), 'the person’s name did not leave the computer');
    });

    await t.test('Save stores the report in the episode’s Reports folder and the sidebar lists it', async () => {
      await clickButton(wd, 'Save to Vuvod');
      await wd.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="Update Report" or normalize-space(.)="Saved!"]')), 15000);
      // The person overview opens over the page after the save, marked as just saved; Escape closes it.
      const overview = await wd.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Person overview"]')), 10000);
      await wd.wait(async () => (await overview.getText()).includes('Report saved'), 10000);
      await wd.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
      await wd.wait(async () => (await wd.findElements(By.css('[role="dialog"][aria-label="Person overview"]'))).length === 0, 5000);
      const reports = await waitFor(
        () => filesUnder(dataHome).filter((f) => f.includes('/Anna Berg (1980-05-01)/') && f.includes('/Episode_2026-02-27/Reports/') && f.endsWith('.md')),
        10000,
        'the report file',
      );
      assert.equal(reports.length, 1);
      const text = readFileSync(reports[0], 'utf8');
      assert.match(text, /^---\n/);
      assert.match(text, /\n---\n/);
      assert.ok(text.includes('Anna Berg reports back pain since February.'));
      const name = reports[0].split('/').pop().replace(/\.md$/, '');

      const sidebar = await wd.findElement(By.css('aside[aria-label="Vault"]'));
      for (const row of ['Anna Berg', 'Occupational Medicine', '2026-02-27']) {
        const el = await wd.wait(until.elementLocated(By.xpath(`//aside[@aria-label="Vault"]//*[contains(normalize-space(.), "${row}")][not(*[contains(normalize-space(.), "${row}")])]`)), 10000);
        await el.click();
        await wd.sleep(300);
      }
      const stamp = name.slice(0, 8);
      const listed = await waitFor(async () => {
        const text = await textOf(wd, sidebar);
        return text.includes('Consultation') && (text.includes(name) || text.includes(`${stamp.slice(0, 4)}-${stamp.slice(4, 6)}-${stamp.slice(6, 8)}`));
      }, 10000, 'the report in the sidebar').catch(async (e) => {
        console.error('sidebar shows:', await textOf(wd, sidebar), 'file:', name);
        throw e;
      });
      assert.ok(listed);
      // Clicking the domain opened its files and clicking the episode asked whether to replace
      // the person in the form: keep the form and go back to it.
      const replace = await wd.findElements(By.xpath('//*[normalize-space(.)="Replace current person?"]'));
      if (replace.length > 0) await clickButton(wd, 'Cancel');
      const back = await wd.findElements(By.xpath('//button[normalize-space(.)="Back"]'));
      if (back.length > 0) await back[0].click();
      await wd.wait(until.elementLocated(By.css('section[aria-label="Doctor Input"] .cm-content')), 10000);
    });

    await t.test('in protected mode a prompt holding a real name waits for consent, then is sent', async () => {
      const doctor = await editorIn(wd, 'Doctor Input');
      await doctor.click();
      await typeKeys(wd, Key.chord(Key.CONTROL, 'a'), "## Doctor's Opinion", Key.ENTER, 'Ask Anna Berg about her night shifts.');
      await wd.sleep(400);
      const before = ollama.chats.length;
      ollama.replies.push('# Consultation\n\n[P001] discussed night shifts.');
      await clickButton(wd, 'Generate');
      const title = await wd.wait(until.elementLocated(By.xpath('//*[normalize-space(.)="Send text with real names?"]')), 10000);
      assert.ok(title);
      await wd.sleep(500);
      assert.equal(ollama.chats.length, before, 'nothing is sent before the answer');
      await clickButton(wd, 'Send anyway');
      await waitFor(() => ollama.chats.length === before + 1, 10000, 'the request after consent');
      const sent = ollama.chats.at(-1).messages.map((m) => m.content).join('\n');
      assert.ok(sent.includes('Ask Anna Berg about her night shifts.'));
      await waitFor(async () => (await reportText(wd)).includes('Anna Berg discussed night shifts'), 20000, 'the second report');
    });
  } finally {
    try {
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(join(artifacts, 'main_road.png'), await windowPng(wd));
    } catch (e) {
      console.error('screenshot failed:', e);
    }
    await quitWithin(wd);
    driver.kill();
    ollama.close();
  }
});
