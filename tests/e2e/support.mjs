// What the end-to-end suites share: private folders per program start, the WebDriver session
// on the test build of the program, waiting, and calls through the page's bridge. Every suite
// runs as: node --test <file> with MV_BUILD_DIR set, inside xvfb-run.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import net from 'node:net';
import http from 'node:http';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../ui/package.json'));
export const { Builder, By, Key, until } = require('selenium-webdriver');
const { WebDriver } = require('selenium-webdriver');

// How long the roads wait for the window before a wait fails. Every wait waits for its signal
// (an element, an answer, a window, a process's end) and ends as soon as it comes; the limit
// only decides how long a missing signal takes to fail the road. Limits are written as a quiet
// machine's figures and multiplied by one factor here, so that they hold on a machine whose
// cores are loaded four times over (a CI run on two cores beside other builds), where the
// window starts and answers several times more slowly. MV_E2E_WAIT_FACTOR changes the factor
// (default 4); scripts/test.d/e2e-* scale their outer time limits by the same one.
export const waitFactor = Number(process.env.MV_E2E_WAIT_FACTOR) > 0 ? Number(process.env.MV_E2E_WAIT_FACTOR) : 4;
export const limit = (quietMs) => Math.round(quietMs * waitFactor);

// Every WebDriver wait of the roads (wd.wait(condition, ms)) takes the scaled limit.
const unscaledWait = WebDriver.prototype.wait;
WebDriver.prototype.wait = function (condition, ms, ...rest) {
  return unscaledWait.call(this, condition, typeof ms === 'number' && ms > 0 ? limit(ms) : ms, ...rest);
};

export const build = process.env.MV_BUILD_DIR;
assert.ok(build, 'MV_BUILD_DIR must name the build folder');
export const e2eBinary = join(build, 'src/shell/mavrel-vuvod-e2e');
// The roads' screenshots go to $MV_ARTIFACTS, by default a folder of the build folder (set
// here, before any road reads it).
process.env.MV_ARTIFACTS ||= join(build, 'e2e-artifacts');
export const shippedBinary = join(build, 'src/shell/mavrel-vuvod');
export const hostBinary = join(build, 'src/host/mavrel-vuvod-host');

const children = new Set();
export function track(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}
// Kills every process still running that a road started, each driver with its process group.
function endAll() {
  for (const c of children) {
    if (c.group) {
      try {
        process.kill(-c.pid, 'SIGKILL');
        continue;
      } catch {
        // the group is gone already; the process itself is killed below
      }
    }
    c.kill('SIGKILL');
  }
}
process.on('exit', endAll);

export const scratch = mkdtempSync(join(tmpdir(), 'mv-e2e-'));

// The outside services the window reaches without being asked by a road, stood in for by one
// server on 127.0.0.1, so that no road resolves or contacts an outside name: the cloud account
// (registered with at every start), the cloud proxy, Anthropic and Groq answer 503, as a
// service that is down; the update manifest's HTTPS address meets a server that speaks no TLS,
// so the update check fails as it does offline. The test build of the program takes these
// addresses from MAVREL_E2E_*; a road that needs an answer passes its own fake server's address
// in privateEnv's `extra`. The shipped program reads none of them, so its requests go through
// the proxy variables to the same server, which refuses them; each such request is reported.
// `standIns.requests` records every request ("METHOD path", or "CONNECT host:port").
function startStandIns() {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(`${req.method} ${req.url}`);
    req.resume();
    res.writeHead(503, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ error: 'a stand-in of the roads: no outside service here' }));
  });
  server.on('connect', (req, socket) => {
    requests.push(`CONNECT ${req.url}`);
    console.error(`[stand-ins] refused a request through the proxy to ${req.url}`);
    socket.end('HTTP/1.1 403 Forbidden\r\ncontent-length: 0\r\n\r\n');
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      server.unref();
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({
        base,
        requests,
        env: {
          MAVREL_E2E_CLOUD_ACCOUNT_BASE: `${base}/cloud-account`,
          MAVREL_E2E_CLOUD_PROXY_BASE: `${base}/cloud-proxy`,
          MAVREL_E2E_ANTHROPIC_BASE: `${base}/anthropic`,
          MAVREL_E2E_GROQ_BASE: `${base}/groq`,
          MAVREL_E2E_UPDATE_ENDPOINT: `https://127.0.0.1:${server.address().port}/update/latest.json`,
          https_proxy: base,
          HTTPS_PROXY: base,
          http_proxy: base,
          HTTP_PROXY: base,
          no_proxy: '127.0.0.1,localhost,::1',
          NO_PROXY: '127.0.0.1,localhost,::1',
        },
      });
    });
  });
}
export const standIns = await startStandIns();

after(() => {
  // Whatever a failed test left running goes, so the run always ends.
  endAll();
  // A web process of a program that has just ended may still be writing its cache; removal is
  // retried and never fails the run.
  try {
    rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (e) {
    console.error(`could not remove ${scratch}: ${e.message}`);
  }
});

// A private data and cache folder per program start, so nothing leaks between runs.
export function privateEnv(name, extra = {}) {
  const base = join(scratch, name);
  for (const d of ['data', 'cache', 'run']) mkdirSync(join(base, d), { recursive: true });
  return {
    ...process.env,
    ...standIns.env,
    XDG_DATA_HOME: join(base, 'data'),
    XDG_CACHE_HOME: join(base, 'cache'),
    XDG_RUNTIME_DIR: join(base, 'run'),
    ...extra,
  };
}

// The default vault of a program started with privateEnv(name).
export function defaultVault(name) {
  return join(scratch, name, 'data', 'com.torvexa.mavrel-vault', 'reports');
}

// A local model server that answers every chat with the next queued text (`fallback` once none is
// queued) and keeps the requests.
export function startFakeOllama(fallback = 'No more replies.') {
  const chats = [];
  const replies = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      if (req.method === 'POST' && req.url === '/api/chat') {
        const chat = JSON.parse(body);
        chats.push(chat);
        const content = replies.shift() ?? fallback;
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ model: chat.model, message: { role: 'assistant', content }, done: true }));
        return;
      }
      res.writeHead(404, { 'content-type': 'application/json' });
      res.end('{"error":"not found"}');
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}`, chats, replies, close: () => server.close() });
    });
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

// Checks `check` every 100 ms until it answers something true; fails after `ms` (a quiet
// machine's figure, scaled by the shared factor).
export async function waitFor(check, ms, what) {
  const end = Date.now() + limit(ms);
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Starts WebKitWebDriver and a session on the test build of the program, with the private
// folders of `envName` (and `extraEnv` on top) for both.
// Waits until the WebDriver server on `port` answers its status.
export function driverReady(port) {
  return waitFor(
    async () => {
      try {
        return (await fetch(`http://127.0.0.1:${port}/status`)).ok;
      } catch {
        return false;
      }
    },
    15000,
    'WebKitWebDriver',
  );
}

export async function startDriver(envName = 'wd', extraEnv = {}) {
  const port = await freePort();
  // The driver leads a process group of its own, which the window it starts and the window's
  // helpers join: what is left of the group when the file's roads end is killed whole (see
  // endAll), so that a window that hangs cannot hold the run's output open after its road.
  const child = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: privateEnv(envName, extraEnv),
    detached: true,
  });
  child.group = true;
  const driver = track(child);
  await driverReady(port);
  const wd = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: 'mavrel-vuvod',
      'webkitgtk:browserOptions': { binary: e2eBinary, args: ['--automation'] },
    })
    .build();
  // The page's script calls (call() below) get the shared limit too.
  await wd.manage().setTimeouts({ script: limit(30000) });
  return { wd, driver };
}

// Calls a command through the page's bridge; answers {ok, value} or {ok: false, error}.
export function call(wd, cmd, args = {}) {
  return wd.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd, args }))
       .then((text) => done(JSON.parse(text)), (e) => done({ ok: false, error: 'bridge: ' + e.message }));`,
    cmd,
    args,
  );
}

export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

// The process id of the program's shown window (the first, when there are several).
export function windowPid() {
  const win = xdotool('search', '--onlyvisible', '--name', '^Mavrel Vuvod$').split('\n')[0];
  return Number(xdotool('getwindowpid', win));
}

// A figure of /proc/<pid>/status in KiB (VmRSS, VmHWM, …), NaN when it is not listed.
export function statusKiB(pid, field) {
  const m = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : NaN;
}

// What the page roads share: a command through the bridge that must succeed, a screenshot into
// $MV_ARTIFACTS, and finding and clicking a row of the vault sidebar by its shown text.
const artifacts = process.env.MV_ARTIFACTS;

export async function must(wd, cmd, args) {
  const answer = await call(wd, cmd, args);
  assert.ok(answer.ok, `${cmd}: ${JSON.stringify(answer.error)}`);
  return answer.value;
}

// Stores a consultation report through the bridge in an episode made with its first sick day;
// answers the report's file name. `more` carries further report fields.
export async function storeConsultation(wd, { patient, episode, specialty, sickSince, title, content, ...more }) {
  await must(wd, 'save_episode_metadata', { patient, episode, specialty, firstSickDayDate: sickSince, isPreventative: false });
  return must(wd, 'save_report', { title, content, reportType: 'consultation', patientName: patient, episodeName: episode, specialty, ...more });
}

// The page checks for a newer version a few seconds after it starts; against the roads' stand-in
// manifest address the check fails, and ends in a notice above the page that moves everything
// under it down. A road that clicks by position first waits for that notice, so that it cannot
// move a target between finding and clicking it. Where a road's own manifest server offers no
// update no notice comes: the wait then ends after `ms` (scaled) without a complaint.
export async function settleUpdateNotice(wd, ms = 8000) {
  await waitFor(
    () =>
      wd.executeScript(
        `return [...document.querySelectorAll('[role="alert"], [role="status"]')].some((el) => /Could not check for updates|is available\./.test(el.textContent || ''));`,
      ),
    ms,
    'the update check',
  ).catch(() => {});
}

// Waits for the started page (`ready` located) and for its update check's notice.
export async function pageReady(wd, ms = 20000, ready = By.id('app-version')) {
  await wd.wait(until.elementLocated(ready), ms);
  await settleUpdateNotice(wd);
}

// Loads the page again with the vault sidebar shown, and waits for `ready` and the update check.
export async function reloadWithVault(wd, ready = By.id('app-version'), ms = 20000) {
  await wd.executeScript(`localStorage.setItem('mv_show_vault', 'true');`);
  await wd.navigate().refresh();
  await pageReady(wd, ms, ready);
}

// The window's picture as PNG bytes. The web view takes it after its next frame, and a page that
// is standing still may draw none (the window without GPU buffers draws only when something
// changes): for the time of the picture the window's top-left pixel changes its shade by a few
// hundredths every frame.
// A picture is only a record of the run: one the web view does not deliver within the time is
// given up on (as an error), so that it never holds the test up.
export async function windowPng(wd, ms = 20000) {
  let timer;
  const late = (what, after) =>
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no ${what} within ${limit(after)} ms`)), limit(after));
    });
  const picture = (async () => {
    await wd.executeScript(`
      if (window.__mvFrameNudge) return;
      const dot = document.createElement('div');
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
      document.documentElement.appendChild(dot);
      let n = 0;
      const step = () => {
        dot.style.background = n++ % 2 ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0.02)';
        window.__mvFrameNudge = requestAnimationFrame(step);
      };
      step();
      window.__mvFrameNudgeStop = () => { cancelAnimationFrame(window.__mvFrameNudge); dot.remove(); window.__mvFrameNudge = 0; };`);
    return wd.takeScreenshot();
  })();
  // A picture that comes after the time was given up on is dropped without a complaint.
  picture.catch(() => {});
  try {
    return Buffer.from(await Promise.race([picture, late('screenshot', ms)]), 'base64');
  } finally {
    clearTimeout(timer);
    const stop = wd.executeScript('window.__mvFrameNudgeStop && window.__mvFrameNudgeStop()').catch(() => {});
    await Promise.race([stop, late('end of the frame nudge', 2000).catch(() => {})]);
    clearTimeout(timer);
  }
}

// Ends the WebDriver session, or gives up on it after `ms` (the caller then kills the driver):
// a web view stuck on a request must not hold the run up.
export async function quitWithin(wd, ms = 15000) {
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(resolve, limit(ms));
  });
  try {
    await Promise.race([wd.quit().catch(() => {}), late]);
  } finally {
    clearTimeout(timer);
  }
}

export async function screenshot(wd, name) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, name), await windowPng(wd));
}

export const sidebarRow = (text) =>
  By.xpath(`//aside[@aria-label="Vault"]//*[contains(normalize-space(.), "${text}")][not(*[contains(normalize-space(.), "${text}")])]`);

// Opens the action menu of the sidebar row holding `row` and clicks its entry `label`.
export async function chooseRowAction(wd, row, label) {
  const actions = await wd.executeScript(
    `let el = arguments[0];
     while (el && !el.querySelector('button[aria-label="Actions"]')) el = el.parentElement;
     return el ? el.querySelector('button[aria-label="Actions"]') : null;`,
    row,
  );
  assert.ok(actions, 'the row has an action menu');
  await wd.executeScript('arguments[0].click()', actions);
  const item = await wd.wait(until.elementLocated(By.xpath(`//*[@role="menu"]//button[contains(normalize-space(.), "${label}")]`)), 5000);
  await item.click();
}

export async function clickRow(wd, text) {
  const el = await wd.wait(until.elementLocated(sidebarRow(text)), 10000);
  await wd.executeScript('arguments[0].scrollIntoView({block: "center"})', el);
  await el.click();
  await wd.sleep(300);
}
