// Every main view of the window opened by a click on a vault of years of data, in the real window:
// for each, the time from the click to the first painted frame that shows the view, and the
// longest still frame (the longest gap between two painted frames, watched by a frame monitor in
// the page) from the click until a second after the view shows. The views, in the order a round
// opens them (VIEWS below):
//   person          a person of the sidebar: their domains drawn under them;
//   domain          a domain of that person: its files in the main area, its episodes in the sidebar;
//   episode         an episode of the domain: its report rows, with what their metadata adds;
//   report          a report of that episode: its text in the editor;
//   overview        the person overview (the person row's hover action), with its figures read;
//   journal         the health journal of the episode (a year of entries written into it once);
//   dossier         a question sent in the dossier view of the person: the answer area pending
//                   (the local model is a fake server on 127.0.0.1);
//   in-progress     an item of the in-progress list (its text, and its draft state);
//   time log        the time log (with a few years of entries);
//   calendar month  the calendar opened on its month, with the appointments of the month read
//                   (the calendar reads the vault's appointments at every open);
//   calendar week   its week view, then calendar list: its list view;
//   library         the library, on its first tab;
//   settings        the settings, with the model profiles.
// At 10,000 persons (and 20,000 with MV_BENCH_PERSONS=10000,20000), MV_BENCH_RUNS rounds (3) in
// one window per size. The figures of every view and size are printed as one table with the
// load average, and only then are the goals asserted (the median of the rounds), each missed
// goal with its figures in the message.
// Run: MV_BUILD_DIR=build xvfb-run -a -s '-screen 0 1600x1000x24' node --test bench/page/view_clicks.mjs
// The vaults are made once with bench/make_vault (persons × 3 episodes × 12 reports) under
// $MV_BENCH_VAULTS (default build/bench-vaults) and reused; the time log is written into the
// vault once, and each journal the first time it is opened.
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
  limit,
  must,
  screenshot,
  startDriver,
  startFakeOllama,
} from "../../tests/e2e/support.mjs";

const makeVault = join(build, "bench/make_vault");
const vaults = resolve(
  process.env.MV_BENCH_VAULTS || join(build, "bench-vaults"),
);
const SIZES = (process.env.MV_BENCH_PERSONS || "10000").split(",").map(Number);
const RUNS = Number(process.env.MV_BENCH_RUNS || 3);
// How long after the view shows the monitor keeps watching for still frames.
const SETTLE_MS = 1000;
// How long a view may take to show before its click counts as failed: within the page's script
// time limit (the calendar's first open on a busy machine takes tens of seconds).
const SHOWN_CAP_MS = limit(25000);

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
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
// The first line of an error's message, for the table's notes.
const why = (e) =>
  String(e?.message || e)
    .trim()
    .split("\n")[0] || String(e?.name ?? e);
const fmt = (a) => a.map((m) => (m === null ? "—" : m.toFixed(0))).join(", ");
const isoDay = (date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

// Three years of working days with a handful of entries each, as a practice's time log grows.
function timeLog() {
  const entries = [];
  const scopes = ["private", "company", "person"];
  const day = new Date();
  day.setHours(12, 0, 0, 0);
  for (let d = 0; d < 3 * 365; d++) {
    const date = new Date(day.getTime() - d * 86400000);
    if (date.getDay() === 0 || date.getDay() === 6) continue;
    for (let i = 0; i < 6; i++) {
      const scope = scopes[(d + i) % 3];
      entries.push({
        id: `time_${d}_${i}`,
        date: isoDay(date),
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

// A year of an episode's health journal: calls, notes and appointments every week or so, and
// two appointments to come.
function journalEntries() {
  const kinds = [
    ["appointment", "Afspraak fysiotherapeut"],
    ["call", "Telefonisch contact werkgever"],
    ["note", "Klachten iets minder, loopt dagelijks"],
  ];
  const day = new Date();
  day.setHours(12, 0, 0, 0);
  return Array.from({ length: 50 }, (_, i) => {
    const [kind, title] = kinds[i % kinds.length];
    const date = new Date(day.getTime() + (14 - i * 8) * 86400000);
    return {
      date: isoDay(date),
      time: kind === "appointment" ? "10:30" : null,
      kind,
      title,
      detail:
        i % 2 ? "Besproken: opbouw van de uren en de belastbaarheid." : null,
    };
  });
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
  return made;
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
// that frame and the longest gap between painted frames from the act until SETTLE_MS after it
// (shown null, with an error, when the view did not show within SHOWN_CAP_MS).
// A frame's paint is taken as the task that runs after its animation-frame callback.
// `cpu` answers the processor time used so far by the window's processes: the figure of the
// click is what they used from the act to the end of the watch, a measure that the machine's
// load does not inflate as it does the times.
async function measure(wd, act, shown, arg = null) {
  const before = wd.cpu();
  // The page's policy allows no script made from a string at run time: the bodies go into the
  // script text itself.
  const answer = await wd.executeAsyncScript(
    `const [arg, settle, cap, done] = arguments;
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
       } else if (now - t0 > cap) {
         done({ shown: null, still, error: failed ?? 'not shown within ' + cap / 1000 + ' s' });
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
    SHOWN_CAP_MS,
  );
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

// Page expressions the views share.
const rowsOf = (testId) =>
  `[...document.querySelectorAll('[data-testid="${testId}"]')]`;
// The person row the round opened (a person folder's row is titled with its name).
const personRow = `${rowsOf("person-node")}.find((r) => r.getAttribute('title') === window.__benchPerson)`;
const dialogWith = (text) =>
  `[...document.querySelectorAll('[role="dialog"]')].find((d) => d.textContent.includes(${JSON.stringify(text)}))`;
const tab = (label) =>
  `[...document.querySelectorAll('button[role="tab"]')].find((b) => b.textContent === ${JSON.stringify(label)})`;
const inProgressSection = `document.querySelector('section[aria-label="In progress"]')`;
const calendar = dialogWith("Calendar");
const askDialog = dialogWith("Ask about");
const QUESTION = "Hoe is het beloop van de klachten sinds de eerste ziektedag?";

// Closes the top layer of the page with Escape and waits until `gone` holds.
async function escape(wd, gone, what) {
  await wd.executeScript(
    `document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`,
  );
  await until(wd, gone, what, 10000);
}

// The `after` of a view that Escape closes: it waits until nothing matches `selector`.
const closedBy = (selector, what) => (wd) =>
  escape(wd, `return !document.querySelector('${selector}')`, `${what} closed`);

// Steps the calendar's month back until it shows appointments (at most ten years).
async function busyMonth(wd) {
  const steps = await wd.executeAsyncScript(
    `const done = arguments[0];
     const d = ${calendar};
     let steps = 0;
     const look = () => {
       if (d.querySelector('[data-testid="month-view"] [role="gridcell"] button')) return done(steps);
       if (steps++ > 120) return done(null);
       d.querySelector('button[title="Previous"]').click();
       requestAnimationFrame(() => setTimeout(look, 0));
     };
     look();`,
  );
  assert.ok(steps !== null, "a month of the calendar with appointments");
}

// The episode the round opened, and its health journal, which is written the first time (in the
// vault's own folder, through the program's command).
async function journalOfEpisode(wd, made) {
  const [patient, specialty, episode] = await wd.executeScript(
    `return [window.__benchPerson, window.__benchDomain, window.__benchEpisode];`,
  );
  assert.ok(
    existsSync(join(made, patient, specialty, episode)),
    `the episode folder of ${patient} / ${specialty} / ${episode}`,
  );
  const target = { patient, specialty, episode, vaultPath: null };
  const data = await must(wd, "get_tracking_data", target);
  if ((data.entries ?? []).length > 0) return;
  for (const entry of journalEntries())
    await must(wd, "add_tracking_entry", { ...target, ...entry });
}

// The views, in the order a round opens them. Each has its goal (ms) at `persons`, and:
// `act` and `shown`, the page's function bodies of measure(); `arg`, what they are given;
// `before` (what is done first, not measured) and `after` (what closes or settles the view).
const FAST = () => ({ shown: 150, still: 100 });
// The time log (its totals over every entry) and the calendar's list (every day of the vault's
// appointments, not the days of one month or week): shown within 300 ms.
const WHOLE_LIST = () => ({ shown: 300, still: 100 });
const VIEWS = [
  {
    key: "person",
    label: "person",
    goal: FAST,
    arg: (ctx) => ctx.n,
    act: `const row = ${rowsOf("person-node")}[arg];
          window.__benchPerson = row.getAttribute('title');
          row.click();`,
    shown: `const row = ${personRow};
            return row?.getAttribute('aria-expanded') === 'true' && ${rowsOf("specialty-node")}.length > 0;`,
  },
  {
    key: "domain",
    label: "domain",
    goal: FAST,
    act: `const row = ${rowsOf("specialty-node")}.find((r) => r.getAttribute('aria-expanded') === 'false');
          window.__benchDomain = row.getAttribute('title');
          row.click();`,
    shown: `const heading = [...document.querySelectorAll('main h2')].some((h) => h.textContent === window.__benchDomain);
            const files = document.querySelector('main section[aria-label="Files"]');
            return heading && !!files && !files.textContent.includes('Loading') &&
              ${rowsOf("episode-node")}.some((r) => r.getAttribute('aria-expanded') === 'false');`,
  },
  {
    key: "episode",
    label: "episode",
    goal: FAST,
    act: `const ep = ${rowsOf("episode-node")}.find((r) => r.getAttribute('aria-expanded') === 'false');
          window.__benchEpisode = ep.getAttribute('title');
          window.__benchReports = document.querySelectorAll('[data-testid="report-item"]').length;
          ep.click();`,
    shown: `const rows = document.querySelectorAll('[data-testid="report-item"]');
            return rows.length >= window.__benchReports + 12 && [...rows].some((r) => r.textContent.includes('From:'));`,
  },
  {
    key: "report",
    label: "report",
    goal: () => ({ shown: 100, still: 100 }),
    act: `const rows = ${rowsOf("report-item")};
          const row = rows[rows.length - 2];
          window.__benchFile = row.getAttribute('title');
          row.click();`,
    shown: `const panel = document.querySelector('[data-testid="report-panel"]');
            const text = panel?.querySelector('.cm-content')?.textContent ?? '';
            return panel?.getClientRects().length > 0 && panel.querySelector('h2')?.textContent === 'Editing report' && text.includes('Anamnese') &&
              ${rowsOf("report-item")}.some((r) => r.getAttribute('aria-selected') === 'true' && r.getAttribute('title') === window.__benchFile);`,
  },
  {
    key: "overview",
    label: "overview",
    goal: FAST,
    act: `${personRow}.querySelector('button[title="Person overview"]').click();`,
    shown: `const view = document.querySelector('[data-testid="person-overview"]');
            return !!view && [...view.querySelectorAll('h3')].some((h) => h.textContent === 'Recent sessions');`,
    after: closedBy(`[data-testid="person-overview"]`, "the overview"),
  },
  {
    key: "journal",
    label: "journal",
    goal: FAST,
    before: (wd, ctx) => journalOfEpisode(wd, ctx.made),
    act: `document.querySelector('button[title="Health tracking — timeline and questions"]').click();`,
    shown: `const journal = ${dialogWith("Health tracking")};
            return !!journal?.querySelector('[role="tablist"][aria-label="Journal"]') &&
              !!journal.querySelector('[data-testid="already-happened"] section[data-date]');`,
    after: closedBy(`[role="tablist"][aria-label="Journal"]`, "the journal"),
  },
  {
    key: "dossier",
    label: "dossier question",
    goal: FAST,
    // The person's dossier view, opened from the row's action menu, with a question typed.
    before: async (wd) => {
      await wd.executeScript(
        `${personRow}.querySelector('button[aria-label="Actions"]').click();`,
      );
      await until(
        wd,
        `return [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].some((b) => b.textContent.includes('Ask Question'))`,
        "the person's action menu",
        10000,
      );
      await wd.executeScript(
        `[...document.querySelectorAll('[role="menu"] [role="menuitem"]')].find((b) => b.textContent.includes('Ask Question')).click();`,
      );
      await until(
        wd,
        `return !!${askDialog}?.querySelector('.cm-content')`,
        "the dossier view",
        10000,
      );
      await wd.findElement({ css: '[role="dialog"] .cm-content' }).click();
      await wd.actions({ async: true }).sendKeys(QUESTION).perform();
      await until(
        wd,
        `return !!${askDialog}?.querySelector('button[title="Send question (Cmd+Enter)"]:not(:disabled)')`,
        "the question typed",
        10000,
      );
    },
    act: `${askDialog}.querySelector('button[title="Send question (Cmd+Enter)"]').click();`,
    shown: `return !!${askDialog}?.textContent.includes('Thinking...');`,
    // The answer (or the reason there is none) in, then the view closed.
    after: async (wd) => {
      await until(
        wd,
        `const d = ${askDialog}; return !!d && (!!d.querySelector('[data-testid="qa-pair"]') || !!d.querySelector('[role="alert"]'));`,
        "the answer",
        30000,
      );
      await escape(wd, `return !${askDialog}`, "the dossier view closed");
    },
  },
  {
    key: "inProgress",
    label: "in-progress item",
    goal: FAST,
    arg: (ctx) => ctx.n,
    // An item that can be opened (a draft waiting for review), the n-th.
    act: `const items = [...${inProgressSection}.querySelectorAll('li button[title^="AI draft ready"]')];
          const item = items[arg % items.length];
          window.__benchItem = item.textContent;
          item.click();`,
    shown: `const panel = document.querySelector('[data-testid="report-panel"]');
            const text = panel?.querySelector('.cm-content')?.textContent ?? '';
            const banner = [...(panel?.querySelectorAll('[role="status"]') ?? [])].some((s) => s.textContent.includes('AI draft — review and release'));
            return banner && text.includes('Anamnese');`,
  },
  {
    key: "timeLog",
    label: "time log",
    goal: WHOLE_LIST,
    act: `document.querySelector('button[title="Time tracking"]').click();`,
    shown: `const recent = document.querySelector('[data-testid="recent"]');
            return !!recent && recent.querySelectorAll('li').length > 0;`,
    after: closedBy(`[data-testid="recent"]`, "the time log"),
  },
  {
    key: "calendarMonth",
    label: "calendar month",
    // The calendar reads every appointment of the vault when it opens.
    goal: (persons) => ({ shown: persons >= 20000 ? 2500 : 1500, still: 100 }),
    act: `document.querySelector('button[title="Calendar — all appointments"]').click();`,
    shown: `const d = ${calendar};
            return !!d?.querySelector('[data-testid="month-view"]') &&
              ![...d.querySelectorAll('[role="status"]')].some((s) => s.textContent.includes('Loading appointments'));`,
    // Every appointment in (the Refresh icon still) before the other views of the calendar.
    after: (wd) =>
      until(
        wd,
        `const d = ${calendar}; return !!d && !d.querySelector('button[title="Refresh"] .animate-spin');`,
        "every appointment read",
      ),
  },
  {
    key: "calendarWeek",
    label: "calendar week",
    goal: FAST,
    // The vault's appointments lie in its past: the month is stepped back to one that has some,
    // so that the week shown is a working week of the practice.
    before: (wd) => busyMonth(wd),
    act: `${tab("week")}.click();`,
    shown: `return document.querySelectorAll('[data-testid="week-view"] [data-day]').length === 7;`,
  },
  {
    key: "calendarList",
    label: "calendar list",
    goal: WHOLE_LIST,
    act: `${tab("agenda")}.click();`,
    shown: `return !!document.querySelector('[data-testid="agenda-view"] section[data-day]');`,
    // The calendar keeps its view and its date while closed: it is left on this month for the
    // next round.
    after: async (wd) => {
      await wd.executeScript(
        `${tab("month")}.click();
         [...${calendar}.querySelectorAll('button')].find((b) => b.textContent === 'Today').click();`,
      );
      await until(
        wd,
        `return !!document.querySelector('[data-testid="month-view"]')`,
        "the calendar's month",
        10000,
      );
      await escape(wd, `return !${calendar}`, "the calendar closed");
    },
  },
  {
    key: "library",
    label: "library",
    goal: FAST,
    act: `document.querySelector('button[title="Library — templates, snippets, prompts"]').click();`,
    shown: `const lib = document.querySelector('[data-testid="library-manager"]');
            const panel = lib?.querySelector('[role="tabpanel"]');
            return !!panel?.querySelector('input[placeholder="Search snippets..."]') && panel.textContent.trim() !== '';`,
    after: closedBy(`[data-testid="library-manager"]`, "the library"),
  },
  {
    key: "settings",
    label: "settings",
    goal: FAST,
    act: `document.querySelector('button[title="Settings"]').click();`,
    shown: `const s = document.querySelector('[data-testid="settings-dialog"]');
            return !!s?.querySelector('[data-testid^="profile-"]');`,
    after: closedBy(`[data-testid="settings-dialog"]`, "the settings"),
  },
];

// The window on the vault of `name` (of `persons` persons), its local model the fake server at
// `modelUrl`, with the vault sidebar shown and the start's work done.
async function openWindow(name, persons, modelUrl) {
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
  const started = `return !!document.querySelector('button[title="Toggle vault index"]')`;
  await until(wd, started, "the page");
  await wd.executeScript(
    `localStorage.setItem('mv_llm_settings', JSON.stringify(arguments[0]));
     localStorage.setItem('mv_show_vault', 'true');`,
    {
      activeProfileId: "default-ollama",
      profiles: [
        {
          id: "default-ollama",
          name: "Llama 3 (Local)",
          provider: "ollama",
          model: "llama3",
          maxTokens: 4096,
          temperature: 0.7,
        },
      ],
      credentials: { ollama: { apiKey: modelUrl } },
    },
  );
  await wd.navigate().refresh();
  await until(wd, started, "the page");
  // The fresh read of the vault, the in-progress list after it, and the start's deferred work.
  await until(
    wd,
    `return !!${inProgressSection} && !!document.querySelector('[data-testid="person-node"]')`,
    "person rows and the in-progress list",
    // A first read of a vault that is not in the system's file cache reads every one of its
    // files from the disk: minutes on a busy machine, more the larger the vault.
    240000 * Math.max(1, persons / 10000),
  );
  await wd.sleep(3000);
  if (TRACE) await wd.executeScript(traceScript);
  return { wd, driver };
}

async function stop({ wd, driver }) {
  await wd.quit().catch(() => {});
  driver.kill();
}

// One round of the views; answers each view's figures (or its error). A view that fails is
// recorded and its layers closed, and the round goes on with the next.
async function round(wd, ctx) {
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
  await wd.sleep(300);
  for (const view of VIEWS) {
    try {
      await view.before?.(wd, ctx);
      const answer = await measure(
        wd,
        view.act,
        view.shown,
        view.arg?.(ctx) ?? null,
      );
      out[view.key] = answer;
      if (answer.shown === null) throw new Error(answer.error);
      if (ctx.pictures) await screenshot(wd, `view-clicks-${view.key}.png`);
      await view.after?.(wd, ctx);
    } catch (e) {
      out[view.key] = {
        ...(out[view.key] ?? { shown: null, still: null, cpu: null }),
        error: why(e),
      };
      console.log(`${view.label}: ${why(e)}`);
      for (let i = 0; i < 3; i++)
        await wd.executeScript(
          `document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`,
        );
    }
    await wd.sleep(300);
  }
  return out;
}

const loadNow = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(", ");

// The rounds of one size in a window of its own; answers the rounds (or the window's error)
// and the load average before and after them.
async function sizeRuns(persons, model) {
  const name = `bench-views-${persons}`;
  const loadBefore = loadNow();
  const runs = [];
  let error = null;
  try {
    const made = vaultFor(name, persons);
    const win = await openWindow(name, persons, model.url);
    try {
      for (let i = 0; i < RUNS; i++)
        runs.push(
          await round(win.wd, { n: 2 * i + 1, made, pictures: i === 0 }),
        );
    } finally {
      await stop(win);
    }
  } catch (e) {
    error = why(e);
    console.log(`${persons} persons: ${error}`);
  }
  return { persons, runs, error, loadBefore, load: loadNow() };
}

// The figures of one view at one size: every round's and their median (null where a round failed).
function figures(size, key) {
  const of = (field) => size.runs.map((r) => r[key]?.[field] ?? null);
  const shown = of("shown");
  const still = of("still");
  const errors = size.runs.map((r) => r[key]?.error).filter(Boolean);
  if (size.error) errors.push(size.error);
  const complete = shown.length > 0 && shown.every((s) => s !== null);
  return {
    shown,
    still,
    cpu: of("cpu"),
    errors,
    medianShown: complete ? median(shown) : null,
    medianStill: complete ? median(still) : null,
  };
}

const cell = (m, all) =>
  m === null ? `— (${fmt(all)})` : `${m.toFixed(0)} (${fmt(all)})`;

// The table of every view (rows) at every size (columns): the median of the rounds and, in
// brackets, each round's figure; the processor time of the window beside them.
function table(sizes) {
  const head = ["view"];
  for (const s of sizes) {
    const label = s.persons.toLocaleString("en");
    head.push(`${label}: shown ms`, `${label}: still ms`, `${label}: cpu ms`);
  }
  head.push("goal (median)");
  const rows = VIEWS.map((view) => {
    const row = [view.label];
    for (const s of sizes) {
      const f = figures(s, view.key);
      row.push(
        cell(f.medianShown, f.shown),
        cell(f.medianStill, f.still),
        fmt(f.cpu),
      );
    }
    const goals = [...new Set(sizes.map((s) => view.goal(s.persons).shown))];
    row.push(
      `shown ≤ ${goals.join(" / ")}, still ≤ ${view.goal(sizes[0].persons).still}`,
    );
    return row;
  });
  const widths = head.map((h, i) =>
    Math.max(h.length, ...rows.map((r) => r[i].length)),
  );
  const line = (r) => r.map((c, i) => c.padEnd(widths[i])).join(" | ");
  return [
    line(head),
    widths.map((w) => "-".repeat(w)).join("-|-"),
    ...rows.map(line),
  ].join("\n");
}

test(
  `every main view opened by a click at ${SIZES.map((s) => s.toLocaleString("en")).join(" and ")} persons`,
  { timeout: 7200000 },
  async () => {
    const model = await startFakeOllama(
      "Het beloop is gunstig: de klachten nemen af en de uren worden opgebouwd.",
    );
    const sizes = [];
    try {
      for (const persons of SIZES) sizes.push(await sizeRuns(persons, model));
    } finally {
      model.close();
    }
    console.log(table(sizes));
    for (const s of sizes)
      console.log(
        `load average (1, 5, 15 min) at ${s.persons.toLocaleString("en")} persons: before ${s.loadBefore}; after ${s.load}`,
      );
    const missed = [];
    for (const s of sizes) {
      const label = s.persons.toLocaleString("en");
      for (const view of VIEWS) {
        const f = figures(s, view.key);
        const goal = view.goal(s.persons);
        if (f.errors.length > 0 || f.medianShown === null)
          missed.push(
            `${label}: ${view.label}: ${f.errors.join("; ") || "no figures"}`,
          );
        else if (f.medianShown > goal.shown || f.medianStill > goal.still)
          missed.push(
            `${label}: ${view.label}: shown ${fmt(f.shown)} ms (median ${f.medianShown.toFixed(0)}, goal ≤ ${goal.shown}); longest still frame ${fmt(f.still)} ms (median ${f.medianStill.toFixed(0)}, goal ≤ ${goal.still}); load ${s.load}`,
          );
      }
    }
    assert.deepEqual(missed, [], missed.join("\n"));
  },
);
