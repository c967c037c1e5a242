// Settings in the real window: an Anthropic key entered in the settings dialog survives a
// restart of the program on the same private folders, kept in the system's credential store
// (a private D-Bus session with an unlocked gnome-keyring) and in no file of the program.
// Run inside xvfb-run as: node --test settings.e2e.mjs with MV_BUILD_DIR set. Screenshots of
// the steps go to $MV_ARTIFACTS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, lstatSync, mkdirSync, readFileSync, readdirSync, writeFileSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { By, call, defaultVault, scratch, startDriver, track, until, waitFor, windowPng, pageReady, limit } from './support.mjs';

const artifacts = process.env.MV_ARTIFACTS || '/tmp/mv-artifacts';
const ENV = 'settings';
const KEY = 'sk-ant-e2e-7f3a9c1d5b2e8f40';

// Every regular file under a folder (links and sockets are left alone).
function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    const st = lstatSync(p);
    if (st.isDirectory()) return filesUnder(p);
    return st.isFile() ? [p] : [];
  });
}

// The files holding the text, in UTF-8 or in UTF-16 (the web engine's storage keeps text so).
function filesHolding(dir, text) {
  const needles = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  return filesUnder(dir).filter((f) => {
    let bytes;
    try {
      bytes = readFileSync(f);
    } catch {
      return false;
    }
    return needles.some((n) => bytes.includes(n));
  });
}

// A private session bus with an unlocked gnome-keyring, its data in its own folder outside the
// program's folders. Answers the bus address and a stop function.
async function startKeyring(root) {
  const env = { ...process.env, HOME: root, XDG_DATA_HOME: join(root, 'data'), XDG_RUNTIME_DIR: join(root, 'run') };
  for (const d of [env.XDG_DATA_HOME, env.XDG_RUNTIME_DIR]) mkdirSync(d, { recursive: true });
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  const bus = track(
    spawn('dbus-daemon', ['--config-file=/usr/share/dbus-1/session.conf', '--nofork', '--print-address=1', `--address=unix:path=${join(env.XDG_RUNTIME_DIR, 'bus')}`], {
      env,
      stdio: ['ignore', 'pipe', 'ignore'],
    }),
  );
  const address = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: bus.stdout });
    lines.once('line', (l) => {
      lines.close();
      resolve(l.trim());
    });
    bus.once('exit', (code) => reject(new Error(`dbus-daemon ended (code ${code})`)));
  });
  const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = track(spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env: busEnv, stdio: ['pipe', 'ignore', 'ignore'] }));
  keyring.stdin.end('test-password');
  await waitFor(
    () => {
      const r = spawnSync('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/', 'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], {
        env: busEnv,
        encoding: 'utf8',
      });
      return r.status === 0 && r.stdout.includes('boolean true');
    },
    10000,
    'the private keyring',
  );
  return {
    address,
    stop: () => {
      keyring.kill('SIGTERM');
      bus.kill('SIGTERM');
    },
  };
}

async function shot(wd, name) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, `${name}.png`), await windowPng(wd));
}

async function clickButton(wd, text, within = '') {
  const button = await wd.wait(until.elementLocated(By.xpath(`${within}//button[normalize-space(.)="${text}"]`)), 10000);
  await wd.wait(until.elementIsEnabled(button), 10000);
  await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', button);
  await button.click();
}

const settingsDialog = '//*[@data-testid="settings-dialog"]';

async function openSettings(wd) {
  const button = await wd.wait(until.elementLocated(By.css('button[title="Settings"]')), 15000);
  await button.click();
  return wd.wait(until.elementLocated(By.xpath(settingsDialog)), 10000);
}

async function closedSettings(wd) {
  // Asked inside the page: an element lookup racing the dialog's removal can fail as stale.
  await wd.wait(() => wd.executeScript(`return !document.querySelector('[data-testid="settings-dialog"]');`), 10000);
}

// The key field of a provider row and the mark beside it.
async function keyRow(wd, label) {
  const input = await wd.wait(until.elementLocated(By.xpath(`${settingsDialog}//input[@aria-label="${label}"]`)), 10000);
  return wd.executeScript(
    `const el = arguments[0];
     const mark = el.parentElement.querySelector('[aria-label="Filled"], [aria-label="Empty"]');
     return { type: el.type, value: el.value, mark: mark ? mark.getAttribute('aria-label') : null };`,
    input,
  );
}

const textOf = (wd, el) => wd.executeScript('return arguments[0].innerText;', el);

async function started(envName, extra) {
  const program = await startDriver(envName, extra);
  await pageReady(program.wd, 20000);
  return program;
}

test('settings: an Anthropic key is kept in the credential store across a restart', { timeout: limit(240000) }, async (t) => {
  const keyring = await startKeyring(join(scratch, 'keyring'));
  const base = join(scratch, ENV);
  const extra = {
    DBUS_SESSION_BUS_ADDRESS: keyring.address,
    HOME: join(base, 'home'),
    XDG_CONFIG_HOME: join(base, 'config'),
    // The accessibility bus is of no use here and would be started on the private bus.
    NO_AT_BRIDGE: '1',
  };
  for (const d of [extra.HOME, extra.XDG_CONFIG_HOME]) mkdirSync(d, { recursive: true });
  let program = await started(ENV, extra);
  try {
    await t.test('a fresh install offers the local and the cloud profile, and Save keeps them', async () => {
      const { wd } = program;
      await openSettings(wd);
      await shot(wd, 'settings-1-fresh');
      for (const id of ['default-ollama', 'default-mavrel-cloud']) {
        assert.ok((await wd.findElements(By.css(`[data-testid="profile-${id}"]`))).length === 1, `${id} is listed`);
      }
      await clickButton(wd, 'Save Settings');
      await closedSettings(wd);
    });

    await t.test('the Anthropic profile is offered with its key row; a key is entered and the profile made active', async () => {
      const { wd } = program;
      // Settings saved before are read at start with the built-in profiles of every provider.
      await wd.navigate().refresh();
      await pageReady(wd, 20000);
      await openSettings(wd);
      const card = await wd.wait(until.elementLocated(By.css('[data-testid="profile-default-anthropic"]')), 10000);
      assert.match(await textOf(wd, card), /Claude Opus 4\.7/);
      assert.deepEqual(await keyRow(wd, 'Anthropic'), { type: 'password', value: '', mark: 'Empty' });

      const input = await wd.findElement(By.xpath(`${settingsDialog}//input[@aria-label="Anthropic"]`));
      await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', input);
      await input.click();
      await input.sendKeys(KEY);
      await card.findElement(By.css('button[title="Set as active"]')).click();
      assert.deepEqual(await keyRow(wd, 'Anthropic'), { type: 'password', value: KEY, mark: 'Filled' });
      // The live model list cannot be reached from here; the static list stays and saving goes on.
      await card.findElement(By.xpath('.//button[normalize-space(.)="Edit"]')).click();
      await wd.wait(until.elementLocated(By.xpath(`${settingsDialog}//span[normalize-space(.)="Static"]`)), 10000);
      await shot(wd, 'settings-2-key-entered');
      await clickButton(wd, 'Save Settings');
      await closedSettings(wd);
      await waitFor(async () => {
        const answer = await call(wd, 'get_provider_api_keys', {});
        return answer.ok && answer.value.anthropic === KEY;
      }, 10000, 'the key in the credential store');
      await shot(wd, 'settings-3-saved');
    });

    await t.test('after a restart the key is still there, shown masked, and the profile still active', async () => {
      await program.wd.quit().catch(() => {});
      program.driver.kill();
      program = await started(ENV, extra);
      const { wd } = program;
      await openSettings(wd);
      await waitFor(async () => (await keyRow(wd, 'Anthropic')).value === KEY, 10000, 'the stored key in the dialog');
      assert.deepEqual(await keyRow(wd, 'Anthropic'), { type: 'password', value: KEY, mark: 'Filled' });
      const card = await wd.findElement(By.css('[data-testid="profile-default-anthropic"]'));
      assert.match(await textOf(wd, card), /Active/i);
      await shot(wd, 'settings-4-after-restart');
      await clickButton(wd, 'Cancel');
      await closedSettings(wd);
    });

    await t.test('the key text is in no file of the program’s data, config and cache folders or the vault', async () => {
      assert.ok(existsSync(defaultVault(ENV)), 'the default vault exists');
      assert.ok(filesUnder(base).length > 0, 'the program wrote files');
      assert.deepEqual(filesHolding(base, KEY), []);
    });
  } finally {
    try {
      await shot(program.wd, 'settings');
    } catch (e) {
      console.error('screenshot failed:', e);
    }
    await program.wd.quit().catch(() => {});
    program.driver.kill();
    keyring.stop();
  }
});
