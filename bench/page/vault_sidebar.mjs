// Page benchmarks of the vault sidebar in the real window, on synthetic default vaults:
// (a) the sidebar's first render and one filter keystroke on a 10,000-person vault;
// (b) start-up to an interactive page (the sidebar showing its rows) on a 1,000-person vault, as
//     a ratio to the same start on an empty vault.
// Run: MV_BUILD_DIR=build xvfb-run -a node --test bench/page/vault_sidebar.mjs
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { until, By, build, defaultVault, startDriver } from '../../tests/e2e/support.mjs';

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

test('sidebar on a 10,000-person vault: first render and one filter keystroke', { timeout: 600000 }, async () => {
  const t = performance.now();
  vaultFor('bench-sidebar-10k', 10000);
  console.log(`made a 10,000-person vault in ${(performance.now() - t).toFixed(0)} ms`);
  const run = await startToInteractive('bench-sidebar-10k');
  try {
    const { wd } = run;
    console.log(`10k: page shown ${run.shownAt.toFixed(0)} ms after asking for the window; sidebar rows at ${run.pageMs.toFixed(0)} ms of the page's life`);
    const rows = await wd.executeScript(`return document.querySelectorAll(arguments[0]).length`, ROW);
    console.log(`10k: ${rows} person rows in the DOM (the list is virtual)`);

    // First render of the sidebar with the index already loaded: close it, open it again.
    const toggles = [];
    for (let i = 0; i < 3; i++) {
      await wd.findElement(By.css('button[title="Toggle vault index"]')).click();
      await wd.wait(async () => (await wd.findElements(By.css(SEARCH))).length === 0, 10000);
      toggles.push((await openSidebar(wd)).ms);
    }
    console.log(`10k: sidebar first render (index loaded) ${toggles.map((m) => m.toFixed(0)).join(', ')} ms`);

    // One keystroke into the search: from the key's arrival in the page to the filtered rows painted.
    // Each key waits for the first change of the painted rows.
    const times = [];
    for (const key of ['7', '\uE003']) {
      await wd.executeScript(
        `const [sel, rowSel, target] = arguments;
         const box = document.querySelector(sel);
         const rows = () => [...document.querySelectorAll(rowSel)].map((r) => r.textContent).join('|');
         window.__bench = { before: rows() };
         box.addEventListener('keydown', () => { window.__bench.t0 = performance.now(); }, { once: true, capture: true });
         const watch = () => {
           const now = rows();
           if (window.__bench.t0 !== undefined && (target === null ? now !== window.__bench.before : now === target))
             requestAnimationFrame(() => { window.__bench.ms = performance.now() - window.__bench.t0; });
           else setTimeout(watch, 2);
         };
         watch();`,
        SEARCH,
        ROW,
        null,
      );
      await wd.findElement(By.css(SEARCH)).sendKeys(key);
      // A value the page has not set yet comes back as null over WebDriver.
      await wd.wait(async () => typeof (await wd.executeScript('return window.__bench.ms')) === 'number', 30000);
      times.push(await wd.executeScript('return window.__bench.ms'));
    }
    console.log(`10k: typing "7" ${times[0].toFixed(0)} ms to filtered rows; Backspace ${times[1].toFixed(0)} ms to the first change of the rows`);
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
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  const e = median(runs.empty);
  const k = median(runs.k1);
  console.log(`start to sidebar rows: empty vault ${runs.empty.map((m) => m.toFixed(0)).join(', ')} ms; 1,000 persons ${runs.k1.map((m) => m.toFixed(0)).join(', ')} ms`);
  console.log(`median: empty ${e.toFixed(0)} ms, 1,000 persons ${k.toFixed(0)} ms; ratio ${(k / e).toFixed(2)}x`);
});
