// Page benchmarks of the vault sidebar in the real window, on synthetic default vaults:
// (a) the sidebar's first render and filter keystrokes on a 10,000-person vault;
// (b) start-up to an interactive page (the sidebar showing its rows) on a 1,000-person vault, as
//     a ratio to the same start on an empty vault.
// Run: MV_BUILD_DIR=build xvfb-run -a node --test bench/page/vault_sidebar.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { until, By, build, defaultVault, screenshot, startDriver } from '../../tests/e2e/support.mjs';

const makeVault = join(build, 'bench/make_vault');
const SEARCH = 'input[placeholder="Search people..."]';
const ROW = '[data-testid="person-node"]';

function vaultFor(name, persons) {
  const folder = defaultVault(name);
  mkdirSync(dirname(folder), { recursive: true });
  if (persons > 0) execFileSync(makeVault, [folder, String(persons), '1', '1'], { stdio: 'ignore' });
  else mkdirSync(folder, { recursive: true });
  return folder;
}

// Opens the sidebar when it is closed and answers the page's time (ms since the page began
// loading) at which it shows person rows or its empty state, and the time the click took to get there.
async function openSidebar(wd) {
  return wd.executeAsyncScript(
    `const [searchSel, rowSel, done] = arguments;
     const shown = () => document.querySelector(rowSel) || [...document.querySelectorAll('aside')].some((a) => a.textContent.includes('is empty'));
     const t0 = performance.now();
     if (!document.querySelector(searchSel)) document.querySelector('button[title="Toggle vault index"]').click();
     const tick = () => (shown() ? requestAnimationFrame(() => done({ at: performance.now(), ms: performance.now() - t0 })) : setTimeout(tick, 5));
     tick();`,
    SEARCH,
    ROW,
  );
}

// One page start: wall time from asking for the window to the sidebar showing its rows.
async function startToInteractive(name) {
  const t0 = performance.now();
  const { wd, driver } = await startDriver(name);
  try {
    await wd.wait(until.elementLocated(By.id('app-version')), 60000);
    const shownAt = performance.now() - t0;
    const open = await openSidebar(wd);
    return { wd, driver, wall: performance.now() - t0, shownAt, pageMs: open.at };
  } catch (e) {
    await wd.quit().catch(() => {});
    driver.kill();
    throw e;
  }
}

async function stop({ wd, driver }) {
  await wd.quit().catch(() => {});
  driver.kill();
}

// Types one key into the search box and answers the time from the key's arrival in the page to the
// first painted frame in which the list shows the rows of the new search text. The list marks the
// text its rows were filtered by (data-query on the scroll area); a page without that mark counts
// the first change of the shown rows. Answers the time and the person rows then in the DOM.
async function timeKey(wd, key, expected) {
  await wd.executeScript(
    `const [sel, rowSel, expected] = arguments;
     const box = document.querySelector(sel);
     const list = () => document.querySelector('[data-testid="sidebar-scroll"]');
     const rows = () => [...document.querySelectorAll(rowSel)].map((r) => r.textContent).join('|');
     const before = rows();
     const b = (window.__bench = {});
     box.addEventListener('keydown', () => { b.t0 = performance.now(); }, { once: true, capture: true });
     // The script the key runs: the page renders the list for the new text in the input event
     // (and the tasks it queues at once); a message posted then arrives after that work.
     box.addEventListener('input', () => {
       const ch = new MessageChannel();
       ch.port1.onmessage = () => { b.script = performance.now() - b.t0; };
       ch.port2.postMessage(0);
     }, { once: true });
     const shows = () => {
       const l = list();
       if (box.value !== expected || !l) return false;
       return l.dataset.query !== undefined ? l.dataset.query === expected : rows() !== before;
     };
     const frame = () => {
       if (b.t0 !== undefined && shows()) {
         // The rows are in the DOM before this frame paints; the task after it runs once it has.
         setTimeout(() => {
           b.rows = document.querySelectorAll(rowSel).length;
           b.ms = performance.now() - b.t0;
           b.script ??= b.ms;
         }, 0);
       } else requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);`,
    SEARCH,
    ROW,
    expected,
  );
  await wd.findElement(By.css(SEARCH)).sendKeys(key);
  // A value the page has not set yet comes back as null over WebDriver.
  await wd.wait(async () => typeof (await wd.executeScript('return window.__bench.ms')) === 'number', 30000);
  return wd.executeScript('return { ms: window.__bench.ms, rows: window.__bench.rows, script: window.__bench.script }');
}

// Keys typed one at a time: a name typed letter by letter and taken back, a search without
// accents for a name with them, and a search with an accent for a name without.
const TYPING = [
  ['j', 'j'],
  ['a', 'ja'],
  ['n', 'jan'],
  ['s', 'jans'],
  ['\uE003', 'jan'],
  ['\uE003', 'ja'],
  ['\uE003', 'j'],
  ['\uE003', ''],
  ['k', 'k'],
  ['u', 'ku'],
  ['b', 'kub'],
  ['\uE003', 'ku'],
  ['\uE003', 'k'],
  ['\uE003', ''],
  ['p', 'p'],
  ['i', 'pi'],
  ['\u00e9', 'pi\u00e9'],
  ['\uE003', 'pi'],
  ['\uE003', 'p'],
  ['\uE003', ''],
];

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

test('sidebar on a 10,000-person vault: first render and filter keystrokes', { timeout: 600000 }, async () => {
  const t = performance.now();
  vaultFor('bench-sidebar-10k', 10000);
  console.log(`made a 10,000-person vault in ${(performance.now() - t).toFixed(0)} ms`);
  const run = await startToInteractive('bench-sidebar-10k');
  try {
    const { wd } = run;
    console.log(`10k: page shown ${run.shownAt.toFixed(0)} ms after asking for the window; sidebar rows at ${run.pageMs.toFixed(0)} ms of the page's life`);
    // The counts of open to-dos and the search texts are made after the first rows show.
    await wd.sleep(3000);
    const rows = await wd.executeScript(`return document.querySelectorAll(arguments[0]).length`, ROW);
    assert.ok(rows > 0 && rows < 200, `person rows in the DOM: ${rows}`);
    console.log(`10k: ${rows} person rows in the DOM (the list is virtual)`);

    // First render of the sidebar with the index already loaded: close it, open it again.
    const toggles = [];
    for (let i = 0; i < 3; i++) {
      await wd.findElement(By.css('button[title="Toggle vault index"]')).click();
      await wd.wait(async () => (await wd.findElements(By.css(SEARCH))).length === 0, 10000);
      toggles.push((await openSidebar(wd)).ms);
    }
    console.log(`10k: sidebar first render (index loaded) ${toggles.map((m) => m.toFixed(0)).join(', ')} ms; median ${median(toggles).toFixed(0)} ms`);

    const times = [];
    const scripts = [];
    const lines = [];
    for (const [key, expected] of TYPING) {
      const { ms, rows: shown, script } = await timeKey(wd, key, expected);
      assert.ok(shown > 0, `rows shown for "${expected}"`);
      times.push(ms);
      scripts.push(script);
      lines.push(`"${expected}" ${ms.toFixed(0)} ms (script ${script.toFixed(0)} ms, ${shown} rows)`);
    }
    // The accent-insensitive searches find the names with and without accents.
    const names = async (text, shot) => {
      await wd.findElement(By.css(SEARCH)).sendKeys(...[...text]);
      const marked = () => wd.executeScript(`return document.querySelector('[data-testid="sidebar-scroll"]')?.dataset.query ?? null`);
      if ((await marked()) === null) await wd.sleep(3000);
      else await wd.wait(async () => (await marked()) === text, 10000);
      const shown = await wd.executeScript(`return [...document.querySelectorAll(arguments[0])].map((r) => r.textContent)`, ROW);
      if (shot) await screenshot(wd, shot);
      for (let i = 0; i < text.length; i++) await wd.findElement(By.css(SEARCH)).sendKeys('\uE003');
      return shown;
    };
    const kubra = await names('kubra', 'sidebar-10k-kubra.png');
    assert.ok(kubra.length > 0 && kubra.every((n) => n.includes('K\u00fcbra')), `"kubra" finds ${kubra.slice(0, 3).join('; ')}`);
    const pieter = await names('pi\u00e9ter');
    assert.ok(pieter.length > 0 && pieter.every((n) => n.includes('Pieter')), `"pi\u00e9ter" finds ${pieter.slice(0, 3).join('; ')}`);

    console.log(`10k: keystrokes to painted rows: ${lines.join(', ')}`);
    console.log(`10k: keystroke median ${median(times).toFixed(0)} ms, worst ${Math.max(...times).toFixed(0)} ms over ${times.length} keys (goal 50 ms); script per key median ${median(scripts).toFixed(0)} ms, worst ${Math.max(...scripts).toFixed(0)} ms`);
  } finally {
    await stop(run);
  }
});

test('start-up to an interactive page on a 1,000-person vault, against an empty vault', { timeout: 600000 }, async () => {
  vaultFor('bench-start-1k', 1000);
  vaultFor('bench-start-empty', 0);
  const runs = { empty: [], k1: [] };
  for (let i = 0; i < 3; i++) {
    for (const [key, name] of [['empty', 'bench-start-empty'], ['k1', 'bench-start-1k']]) {
      const run = await startToInteractive(name);
      runs[key].push(run.wall);
      await stop(run);
    }
  }
  const e = median(runs.empty);
  const k = median(runs.k1);
  console.log(`start to sidebar rows: empty vault ${runs.empty.map((m) => m.toFixed(0)).join(', ')} ms; 1,000 persons ${runs.k1.map((m) => m.toFixed(0)).join(', ')} ms`);
  console.log(`median: empty ${e.toFixed(0)} ms, 1,000 persons ${k.toFixed(0)} ms; ratio ${(k / e).toFixed(2)}x`);
});
