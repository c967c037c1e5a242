// Views opened by a click on a vault of years of data, in the real window: for each, the time from
// the click to the first painted frame that shows the view, and the longest still frame (the
// longest gap between two painted frames, watched by a frame monitor in the page) from the click
// until a second after the view shows:
// (a) open an episode of the sidebar (its report rows, with what their metadata adds);
// (b) open a report of that episode (its text in the editor);
// (c) open an item of the in-progress list (its text, and its draft or failure state);
// (d) the time log (with a few years of entries);
// (e) the calendar's list view (the calendar already open on its month).
// At 10,000 persons (and 20,000 with MV_BENCH_PERSONS=10000,20000), each goal asserted with its
// figure in the message.
// Run: MV_BUILD_DIR=build xvfb-run -a -s '-screen 0 1600x1000x24' node --test bench/page/view_clicks.mjs
// The vaults are made once with bench/make_vault (persons × 3 episodes × 12 reports) under
// $MV_BENCH_VAULTS (default build/bench-vaults) and reused; the time log is written into the
// vault once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { dirname, join, resolve } from "node:path";
import { loadavg } from "node:os";
import {
  build,
  defaultVault,
  startDriver,
  screenshot,
} from "../../tests/e2e/support.mjs";

const makeVault = join(build, "bench/make_vault");
const vaults = resolve(
  process.env.MV_BENCH_VAULTS || join(build, "bench-vaults"),
);
const SIZES = (process.env.MV_BENCH_PERSONS || "10000").split(",").map(Number);
const RUNS = Number(process.env.MV_BENCH_RUNS || 3);
// How long after the view shows the monitor keeps watching for still frames.
const SETTLE_MS = 1000;

// MV_BENCH_TRACE=1 prints, for each click, the commands asked and answered and the frame gaps
// over 50 ms, in ms after the click.
const TRACE = !!process.env.MV_BENCH_TRACE;
const traceScript = `
  const trace = (window.__benchTrace = []);
  const at = () => Math.round(performance.now() - (window.__benchT0 ?? 0));
  const handler = window.webkit.messageHandlers.mv;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (m) => {
    const cmd = JSON.parse(m).cmd;
    trace.push(['ask', cmd, at()]);
    return post(m).then((r) => (trace.push(['answer', cmd, at(), String(r).length]), r));
  };
  const parse = JSON.parse;
  JSON.parse = (text, reviver) => {
    const t = performance.now();
    const value = parse(text, reviver);
    const ms = performance.now() - t;
    if (ms > 5) trace.push(['JSON.parse', Math.round(t - (window.__benchT0 ?? 0)), Math.round(ms), text.length]);
    return value;
  };
  const plain = window.fetch.bind(window);
  window.fetch = (url, o) => {
    const cmd = decodeURIComponent(String(url)).match(/"cmd":"([^"]+)"/)?.[1] ?? String(url);
    trace.push(['fetch', cmd, at()]);
    return plain(url, o).then((r) => (trace.push(['fetched', cmd, at()]), r));
  };`;
const SEARCH = 'input[placeholder="Search people..."]';
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const fmt = (a) => a.map((m) => m.toFixed(0)).join(", ");

// Three years of working days with a handful of entries each, as a practice's time log grows.
function timeLog() {
  const entries = [];
  const scopes = ["private", "company", "person"];
  const day = new Date();
  day.setHours(12, 0, 0, 0);
  for (let d = 0; d < 3 * 365; d++) {
    const date = new Date(day.getTime() - d * 86400000);
    if (date.getDay() === 0 || date.getDay() === 6) continue;
    const iso = `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
    for (let i = 0; i < 6; i++) {
      const scope = scopes[(d + i) % 3];
      entries.push({
        id: `time_${d}_${i}`,
        date: iso,
        minutes: 10 + ((d * 7 + i * 13) % 80),
        scope,
        companyName: scope === "company" ? "Bakkerij De Korenaar" : null,
        personName: scope === "person" ? `Persoon ${d % 500}` : null,
        note: i % 2 ? "Spreekuur en verslag" : "",
        createdAt: Math.floor(date.getTime() / 1000) + i * 600,
      });
    }
  }
  return JSON.stringify({ entries }, null, 2);
}

// A synthetic vault of `persons` persons, made once; the program's default vault of `name` links to it.
function vaultFor(name, persons) {
  const made = join(vaults, `${persons}x3x12`);
  if (!existsSync(join(made, ".made"))) {
    mkdirSync(made, { recursive: true });
    execFileSync(makeVault, [made, String(persons), "3", "12"], {
      stdio: "ignore",
    });
    execFileSync("touch", [join(made, ".made")]);
  }
  const log = join(made, "_meta", "time_tracking.json");
  if (!existsSync(log)) writeFileSync(log, timeLog());
  const folder = defaultVault(name);
  mkdirSync(dirname(folder), { recursive: true });
  if (!existsSync(folder)) symlinkSync(made, folder);
}

// The processes under `pid` (its children).
function pidsUnder(pid) {
  const out = [];
  for (const p of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) out.push(Number(p));
    } catch {}
  }
  return out;
}

// The processor time (ms, user and system) a process has used so far; its threads included.
function cpuMs(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(f[11]) + Number(f[12])) * 10;
  } catch {
    return 0;
  }
}

// Runs `act` (a function body given the page's elements) and answers, once `shown` (a function
// body answering true when the view is there) holds in a painted frame, the time from the act to
// that frame and the longest gap between painted frames from the act until SETTLE_MS after it.
// A frame's paint is taken as the task that runs after its animation-frame callback.
// `cpu` answers the processor time used so far by the window's processes: the figure of the
// click is what they used from the act to the end of the watch, a measure that the machine's
// load does not inflate as it does the times.
async function measure(wd, act, shown, arg = null) {
  const before = wd.cpu();
  // The page's policy allows no script made from a string at run time: the bodies go into the
  // script text itself.
  const answer = await wd.executeAsyncScript(
    `const [arg, settle, done] = arguments;
     const act = (arg) => { ${act} };
     const shown = (arg) => { ${shown} };
     let seen = false;
     let shownAt = null;
     let last = performance.now();
     let still = 0;
     let failed = null;
     const t0 = performance.now();
     const frame = () => {
       const now = performance.now();
       still = Math.max(still, now - last);
       last = now;
       if (!seen && shown(arg)) {
         seen = true;
         setTimeout(() => { shownAt = performance.now() - t0; }, 0);
       }
       if (shownAt !== null && now - t0 > shownAt + settle) {
         done({ shown: shownAt, still });
       } else if (now - t0 > 30000) {
         done({ shown: null, still, error: failed ?? 'not shown within 30 s' });
       } else requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);
     if (window.__benchTrace) {
       window.__benchTrace.length = 0;
       window.__benchT0 = t0;
       const run = (window.__benchRun = (window.__benchRun ?? 0) + 1);
       const watch = () => {
         const now = performance.now();
         if (now - watch.last > 50) window.__benchTrace.push(['frame gap', Math.round(watch.last - t0), Math.round(now - t0)]);
         watch.last = now;
         if (now - t0 < settle + 2000 && window.__benchRun === run) requestAnimationFrame(watch);
       };
       watch.last = t0;
       requestAnimationFrame(watch);
     }
     try { act(arg); } catch (e) { failed = String(e); }
     if (window.__benchTrace) {
       const ms = Math.round(performance.now() - t0);
       queueMicrotask(() => window.__benchTrace.push(['act', ms, 'with its microtasks', Math.round(performance.now() - t0)]));
     }`,
    arg,
    SETTLE_MS,
  );
  assert.ok(answer.shown !== null, answer.error);
  answer.cpu = wd.cpu() - before;
  if (TRACE) {
    await wd.sleep(1500);
    console.log(
      JSON.stringify(await wd.executeScript("return window.__benchTrace")),
    );
  }
  return answer;
}

// Waits until the page's script answers true.
async function until(wd, body, what, ms = 120000, arg = null) {
  await wd.wait(
    async () => (await wd.executeScript(body, arg)) === true,
    ms,
    what,
  );
}

const inProgressSection = `document.querySelector('section[aria-label="In progress"]')`;

async function openWindow(name) {
  const { wd, driver } = await startDriver(name);
  // The window's program and its web process.
  wd.cpu = () => {
    const [browser] = pidsUnder(driver.pid);
    if (!browser) return 0;
    return [browser, ...pidsUnder(browser)].reduce(
      (sum, p) => sum + cpuMs(p),
      0,
    );
  };
  await until(
    wd,
    `return !!document.querySelector('button[title="Toggle vault index"]')`,
    "the page",
  );
  await wd.executeScript(
    `if (!document.querySelector(arguments[0])) document.querySelector('button[title="Toggle vault index"]').click();`,
    SEARCH,
  );
  // The fresh read of the vault, the in-progress list after it, and the start's deferred work.
  await until(
    wd,
    `return !!${inProgressSection} && !!document.querySelector('[data-testid="person-node"]')`,
    "person rows and the in-progress list",
  );
  await wd.sleep(3000);
  if (TRACE) await wd.executeScript(traceScript);
  return { wd, driver };
}

async function stop({ wd, driver }) {
  await wd.quit().catch(() => {});
  driver.kill();
}

// Rows of the sidebar; the nth person row (an odd one keeps away from the private group).
const rowsOf = (testId) =>
  `[...document.querySelectorAll('[data-testid="${testId}"]')]`;

// One round of the five views; answers each view's figure.
async function round(wd, n) {
  const out = {};
  // Each round starts from a closed tree, the sidebar scrolled to its top: the list is virtual,
  // and rows out of view are not drawn.
  await wd.executeScript(
    `document.querySelector('button[title="Collapse all"]')?.click();`,
  );
  await until(
    wd,
    `return !document.querySelector('[data-testid="person-node"][aria-expanded="true"]')`,
    "a closed tree",
  );
  await wd.executeScript(
    `document.querySelector('[data-testid="sidebar-scroll"]').scrollTop = 0;`,
  );
  // And from an empty form, so that choosing an episode fills it without asking first.
  await wd.executeScript(
    `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Clear Form')?.click();`,
  );
  await wd.executeScript(
    `[...(document.querySelector('[role="alertdialog"][aria-label="Clear Form"]')?.querySelectorAll('button') ?? [])].find((b) => b.textContent === 'Clear')?.click();`,
  );
  // Open the nth person of the list and its domain; the episode, its report and an in-progress
  // item are measured.
  await wd.executeScript(`${rowsOf("person-node")}[arguments[0]].click();`, n);
  await until(
    wd,
    `return ${rowsOf("specialty-node")}.some((r) => r.getAttribute('aria-expanded') === 'false')`,
    "the person's domain",
  );
  await wd.executeScript(
    `${rowsOf("specialty-node")}.find((r) => r.getAttribute('aria-expanded') === 'false').click();`,
  );
  await until(
    wd,
    `return ${rowsOf("episode-node")}.some((r) => r.getAttribute('aria-expanded') === 'false')`,
    "the domain's episodes",
  );
  await wd.sleep(300);

  // (a) An episode: its report rows, the letters among them marked by their metadata.
  out.episode = await measure(
    wd,
    `const ep = [...document.querySelectorAll('[data-testid="episode-node"]')].find((r) => r.getAttribute('aria-expanded') === 'false');
     window.__benchReports = document.querySelectorAll('[data-testid="report-item"]').length;
     ep.click();`,
    `const rows = document.querySelectorAll('[data-testid="report-item"]');
     return rows.length >= window.__benchReports + 12 && [...rows].some((r) => r.textContent.includes('From:'));`,
  );
  await wd.sleep(300);

  // (b) A report of it: its text in the editor.
  out.report = await measure(
    wd,
    `const rows = [...document.querySelectorAll('[data-testid="report-item"]')];
     const row = rows[rows.length - 2];
     window.__benchFile = row.getAttribute('title');
     row.click();`,
    `const panel = document.querySelector('[data-testid="report-panel"]');
     const text = panel?.querySelector('.cm-content')?.textContent ?? '';
     return panel?.querySelector('h2')?.textContent === 'Editing report' && text.includes('Anamnese') && [...document.querySelectorAll('[data-testid="report-item"][aria-selected="true"]')].some((r) => r.getAttribute('title') === window.__benchFile);`,
  );
  await wd.sleep(300);

  // (c) An item of the in-progress list that can be opened (a draft waiting for review), n-th.
  out.inProgress = await measure(
    wd,
    `const items = [...${inProgressSection}.querySelectorAll('li button[title^="AI draft ready"]')];
     const item = items[arg % items.length];
     window.__benchItem = item.textContent;
     item.click();`,
    `const panel = document.querySelector('[data-testid="report-panel"]');
     const text = panel?.querySelector('.cm-content')?.textContent ?? '';
     const banner = [...(panel?.querySelectorAll('[role="status"]') ?? [])].some((s) => s.textContent.includes('AI draft — review and release'));
     return banner && text.includes('Anamnese');`,
    n,
  );
  await wd.sleep(300);

  // (d) The time log.
  out.timeLog = await measure(
    wd,
    `document.querySelector('button[title="Time tracking"]').click();`,
    `const recent = document.querySelector('[data-testid="recent"]');
     return !!recent && recent.querySelectorAll('li').length > 0;`,
  );
  await screenshot(wd, `view-clicks-time-log.png`);
  await wd.executeScript(
    `document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`,
  );
  await until(
    wd,
    `return !document.querySelector('[data-testid="recent"]')`,
    "the time log closed",
    10000,
  );

  // (e) The calendar's list view, the calendar open on its month with the appointments read.
  await wd.executeScript(
    `document.querySelector('button[title="Calendar — all appointments"]').click();`,
  );
  await until(
    wd,
    `const tab = [...document.querySelectorAll('button[role="tab"]')].find((b) => b.textContent === 'agenda');
     return !!tab && !document.body.textContent.includes('Loading appointments');`,
    "the calendar's month",
  );
  // The calendar keeps its view while closed: it is shown on its month first.
  await wd.executeScript(
    `[...document.querySelectorAll('button[role="tab"]')].find((b) => b.textContent === 'month').click();`,
  );
  await until(
    wd,
    `return !document.querySelector('[data-testid="agenda-view"]')`,
    "the calendar's month",
    10000,
  );
  await wd.sleep(500);
  out.calendarList = await measure(
    wd,
    `[...document.querySelectorAll('button[role="tab"]')].find((b) => b.textContent === 'agenda').click();`,
    `return !!document.querySelector('[data-testid="agenda-view"] section[data-day]');`,
  );
  if (TRACE)
    console.log(
      await wd.executeScript(
        `const v = document.querySelector('[data-testid="agenda-view"]'); return 'agenda: ' + v.querySelectorAll('section').length + ' parts, ' + v.querySelectorAll('li').length + ' rows, view ' + v.clientHeight + ' px of ' + v.scrollHeight + '; all elements ' + document.querySelectorAll('*').length;`,
      ),
    );
  await screenshot(wd, `view-clicks-calendar-list.png`);
  await wd.executeScript(
    `document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`,
  );
  await until(
    wd,
    `return !document.querySelector('[data-testid="agenda-view"]')`,
    "the calendar closed",
    10000,
  );
  return out;
}

const GOALS = {
  episode: { label: "open an episode", shown: 150, still: 100 },
  report: { label: "open a report", shown: 100, still: 100 },
  inProgress: { label: "open an in-progress item", shown: 150, still: 100 },
  timeLog: { label: "time log", shown: 300, still: 100 },
  calendarList: { label: "calendar list view", shown: 300, still: 100 },
};

for (const persons of SIZES) {
  test(
    `views opened by a click at ${persons.toLocaleString("en")} persons`,
    { timeout: 1800000 },
    async () => {
      const name = `bench-views-${persons}`;
      vaultFor(name, persons);
      const win = await openWindow(name);
      const runs = [];
      try {
        for (let i = 0; i < RUNS; i++)
          runs.push(await round(win.wd, 2 * i + 1));
      } finally {
        await stop(win);
      }
      const load = loadavg()
        .map((l) => l.toFixed(2))
        .join(", ");
      const failures = [];
      for (const [key, goal] of Object.entries(GOALS)) {
        const shown = runs.map((r) => r[key].shown);
        const still = runs.map((r) => r[key].still);
        const cpu = runs.map((r) => r[key].cpu);
        const line = `${persons}: ${goal.label}: shown ${fmt(shown)} ms (median ${median(shown).toFixed(0)}, goal ≤ ${goal.shown}); longest still frame ${fmt(still)} ms (median ${median(still).toFixed(0)}, goal ≤ ${goal.still}); processor time of the window ${fmt(cpu)} ms; load ${load}`;
        console.log(line);
        if (median(shown) > goal.shown || median(still) > goal.still)
          failures.push(line);
      }
      assert.deepEqual(failures, [], failures.join("\n"));
    },
  );
}
