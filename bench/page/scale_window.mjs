// The window at a practice's scale, each figure a ratio to the framework's floor in the same run:
// a minimal React 19 page (floor_page.mjs, the program's own React) in a bare WebKitGTK window
// (bare_window.c, built here) that fetches the cached persons list the program keeps for the same
// vault and draws its visible rows. Every round starts each kind of window once, in an order
// turned by one from the round before, so that no kind always follows the same other.
// (a) start → the first painted frame with the rows (or the empty state), empty vault and
//     10,000 persons (20,000 with MV_BENCH_LARGE=1), warm, against the floor of the same vault;
//     then a click on a person row right after the rows show;
// (b) the window's proportional memory (program + web process + network process), settled,
//     on an empty vault and at 10,000 persons, against the floor's of the same vault;
// (c) a sidebar filter keystroke at 10,000 persons against a plain filtered list of the same
//     names in a bare window of its own;
// (d) the calendar's first open at 10,000 persons: click → its month shown, click → every
//     appointment in, and the longest still frame between (a requestAnimationFrame gap monitor),
//     with every still frame over 100 ms and when it began.
// Each test fails when its goal is missed, with the figures in its message.
// Run: MV_BUILD_DIR=build xvfb-run -a -s '-screen 0 1600x1000x24' node --test bench/page/scale_window.mjs
// The vaults are made once with bench/make_vault (persons × 3 episodes × 12 reports) under
// $MV_BENCH_VAULTS (default build/bench-vaults) and reused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, execSync, spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import {
  Builder,
  build,
  defaultVault,
  driverReady,
  e2eBinary,
  freePort,
  privateEnv,
  scratch,
  track,
} from "../../tests/e2e/support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const makeVault = join(build, "bench/make_vault");
const vaults = resolve(
  process.env.MV_BENCH_VAULTS || join(build, "bench-vaults"),
);
const ROW = '[data-testid="person-node"]';
const SEARCH = 'input[placeholder="Search people..."]';
const RUNS = Number(process.env.MV_BENCH_RUNS || 3);
const LARGE = process.env.MV_BENCH_LARGE === "1";
// A window is settled once its page has had a quiet spell: no gap between animation frames over
// QUIET_GAP_MS for QUIET_MS, after the program's fresh read of the vault has come in (the counts,
// the search preparation and the reads held until the start is over run after it). A busy
// machine that never gives that spell ends the wait after SETTLE_MAX_MS.
const QUIET_GAP_MS = 150;
const QUIET_MS = 3000;
const SETTLE_MAX_MS = 45000;

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const p90 = (a) =>
  [...a].sort((x, y) => x - y)[
    Math.min(a.length - 1, Math.ceil(a.length * 0.9) - 1)
  ];
const fmt = (a) => a.map((m) => m.toFixed(0)).join(", ");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The kinds in round `i`'s order: the list turned by i.
const turned = (kinds, i) => {
  const k = i % kinds.length;
  return [...kinds.slice(k), ...kinds.slice(0, k)];
};

let bareBuilt;
function bareBinary() {
  if (bareBuilt) return bareBuilt;
  const out = join(scratch, "bare_window");
  execSync(
    `cc -O2 ${JSON.stringify(join(here, "bare_window.c"))} -o ${JSON.stringify(out)} $(pkg-config --cflags --libs webkit2gtk-4.1)`,
  );
  bareBuilt = out;
  return out;
}

// The floor page's script: floor_page.mjs with the program's React, built as the program's
// page is (minified, production React, ASCII).
let floorScript;
async function floorBundle() {
  if (floorScript) return floorScript;
  const esbuild = createRequire(join(repo, "ui/package.json"))("esbuild");
  const out = await esbuild.build({
    entryPoints: [join(here, "floor_page.mjs")],
    bundle: true,
    minify: true,
    format: "iife",
    charset: "ascii",
    define: { "process.env.NODE_ENV": '"production"' },
    nodePaths: [join(repo, "ui/node_modules")],
    write: false,
  });
  floorScript = out.outputFiles[0].text;
  return floorScript;
}

const STYLE =
  "body{margin:0;font:13px sans-serif}aside,.rows{width:288px;height:100vh;overflow:auto;" +
  "border-right:1px solid #ddd}div.row{height:28px;line-height:28px;padding-left:12px}";

// A plain filtered list in a bare window: the person names of the cached list in an array,
// filtered by a folded "contains" on every key, the first rows that fit drawn as plain elements.
const FILTER_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>filter</title>
<style>${STYLE}</style></head><body><aside><input id="bench-plain-box"><div id="bench-plain-list" data-query=""></div></aside>
<script>
fetch('persons.json', { cache: 'no-store' }).then((r) => r.json()).then((envelope) => {
  const names = Object.keys(envelope.value || {}).sort();
  const folded = names.map((n) => n.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase());
  const box = document.getElementById('bench-plain-box');
  const list = document.getElementById('bench-plain-list');
  const draw = () => {
    const q = box.value.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase().trim();
    const rows = [];
    for (let i = 0; i < names.length && rows.length < 60; i++) if (folded[i].includes(q)) rows.push(names[i]);
    list.replaceChildren(...rows.map((n) => { const d = document.createElement('div'); d.className = 'row'; d.textContent = n; return d; }));
    list.dataset.query = box.value;
  };
  box.addEventListener('input', draw);
  draw();
  requestAnimationFrame(() => setTimeout(() => performance.mark('vault-sidebar-shown'), 0));
});
</script></body></html>`;

// The floor's folder for the vault of `name`: its page, its script, the plain filtered list and
// the cached persons list as the program answers it for that vault.
async function floorFolder(name, cachedList) {
  const folder = join(scratch, `floor-${name}`);
  mkdirSync(folder, { recursive: true });
  writeFileSync(
    join(folder, "index.html"),
    `<!doctype html><html><head><meta charset="utf-8"><title>floor</title><style>${STYLE}</style></head>` +
      `<body><div id="root"></div><script src="floor.js"></script></body></html>`,
  );
  writeFileSync(join(folder, "floor.js"), await floorBundle());
  writeFileSync(join(folder, "filter.html"), FILTER_PAGE);
  writeFileSync(join(folder, "persons.json"), cachedList);
  return folder;
}

// A synthetic vault of `persons` persons, made once; the program's default vault of `name` links to it.
function vaultFor(name, persons) {
  const made = join(vaults, `${persons}x3x12`);
  if (persons > 0 && !existsSync(join(made, ".made"))) {
    mkdirSync(made, { recursive: true });
    execFileSync(makeVault, [made, String(persons), "3", "12"], {
      stdio: "ignore",
    });
    execFileSync("touch", [join(made, ".made")]);
  }
  const folder = defaultVault(name);
  mkdirSync(dirname(folder), { recursive: true });
  if (persons > 0) {
    if (!existsSync(folder)) symlinkSync(made, folder);
  } else mkdirSync(folder, { recursive: true });
}

// A WebDriver session on `binary` with the private folders of `name`; answers the session, the
// driver and the wall clock (ms since 1970) at which the window was asked for.
async function session(binary, browserName, name, args = []) {
  if (process.env.MV_BENCH_TRACE)
    console.log(`${new Date().toISOString()} starting ${name}`);
  const port = await freePort();
  const driver = track(
    spawn("WebKitWebDriver", [`--port=${port}`], {
      stdio: ["ignore", "ignore", "inherit"],
      env: privateEnv(name),
    }),
  );
  await driverReady(port);
  const asked = performance.timeOrigin + performance.now();
  const wd = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName,
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    })
    .build();
  await wd.manage().setTimeouts({ script: 120000 });
  return { wd, driver, asked };
}

async function stop({ wd, driver }) {
  await wd.quit().catch(() => {});
  driver.kill();
}

// A window of one kind: the program on the vault of `name`, its floor, or the plain filtered list.
function open(kind) {
  if (kind.program) return session(e2eBinary, "mavrel-vuvod", kind.name);
  return session(bareBinary(), "bare-window", `floor-${kind.name}`, [
    `--root=${kind.folder}`,
    `--page=${kind.page ?? "index.html"}`,
  ]);
}

// The wall clock at which the page marked its first frame showing the vault.
async function shownAt(wd) {
  return wd.executeAsyncScript(
    `const done = arguments[0];
     const look = () => {
       const m = performance.getEntriesByName('vault-sidebar-shown')[0];
       if (m) done(performance.timeOrigin + m.startTime); else setTimeout(look, 5);
     };
     look();`,
  );
}

// Waits until the window of `kind` is settled (see QUIET_MS); answers how long that took.
async function settle(wd, kind) {
  return wd.executeAsyncScript(
    `const [fresh, gapMs, quietMs, maxMs, done] = arguments;
     const t0 = performance.now();
     let last = t0;
     let quietFrom = t0;
     const frame = (now) => {
       const read = !fresh || performance.getEntriesByName('vault-index-received').length > 0;
       if (now - last > gapMs || !read) quietFrom = now;
       last = now;
       if (now - quietFrom >= quietMs || now - t0 > maxMs) return done(now - t0);
       requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);`,
    kind.program && kind.name !== "vault-0",
    QUIET_GAP_MS,
    QUIET_MS,
    SETTLE_MAX_MS,
  );
}

// A click on the first person row, and the time until the frame showing it opened is painted.
async function clickAnswer(wd) {
  return wd.executeAsyncScript(
    `const [rowSel, done] = arguments;
     const row = document.querySelector(rowSel);
     const t0 = performance.now();
     row.click();
     const look = () => document.querySelector('[data-testid="todo-item"]')
       ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0))
       : requestAnimationFrame(look);
     look();`,
    ROW,
  );
}

// The sidebar stays open between starts, as a practitioner leaves it: one start opens it, and
// shows the rows of its read of the vault (kept by the program for the next start). Answers the
// cached persons list the program then holds for the vault, as the text of its answer.
async function openSidebarOnce(name) {
  const s = await session(e2eBinary, "mavrel-vuvod", name);
  try {
    await s.wd.wait(
      async () =>
        (await s.wd.findElements({ css: 'button[title="Toggle vault index"]' }))
          .length > 0,
      60000,
    );
    await s.wd.executeScript(
      `if (!document.querySelector(arguments[0])) document.querySelector('button[title="Toggle vault index"]').click();`,
      SEARCH,
    );
    await s.wd.wait(
      async () =>
        (await s.wd.executeScript(
          `return localStorage.getItem('mv_show_vault')`,
        )) === "true",
      10000,
    );
    await shownAt(s.wd);
    const cachedList = () =>
      s.wd.executeAsyncScript(
        `const done = arguments[0];
         const message = JSON.stringify({ cmd: 'get_cached_vault_persons', args: { vaultPath: null } });
         fetch('/__mv/call?call=' + encodeURIComponent(message), { cache: 'no-store' })
           .then((r) => r.text()).then(done, (e) => done('failed: ' + e));`,
      );
    let list = await cachedList();
    // The fresh read of the vault writes the cache a moment after the rows show.
    for (let i = 0; i < 600 && JSON.parse(list).value === null; i++) {
      await sleep(100);
      list = await cachedList();
    }
    // The web view writes its local storage to disk shortly after.
    await sleep(1500);
    return list;
  } finally {
    await stop(s);
  }
}

// The program's window on vault `persons` and its floor, made ready for warm starts (once a run).
const preparedOnce = new Map();
function prepared(label, persons) {
  if (!preparedOnce.has(persons))
    preparedOnce.set(persons, preparedNow(label, persons));
  return preparedOnce.get(persons);
}
async function preparedNow(label, persons) {
  const name = `vault-${persons}`;
  vaultFor(name, persons);
  const list = await openSidebarOnce(name);
  const value = JSON.parse(list).value;
  if (persons > 0)
    assert.ok(
      value && Object.keys(value).length >= persons,
      `the cached list of ${label} persons`,
    );
  const folder = await floorFolder(name, list);
  return {
    program: { program: true, name, label },
    floor: { program: false, name, folder, label },
  };
}

// Proportional set size (KiB) of a process and its web and network processes.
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
function rollup(pid, field) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  return Number(new RegExp(`^${field}:\\s+(\\d+)`, "m").exec(text)[1]);
}
const pss = (pid) => rollup(pid, "Pss");
function windowPss(driverPid) {
  const [browser] = pidsUnder(driverPid);
  assert.ok(browser, "the window process");
  const procs = [browser, ...pidsUnder(browser)];
  const each = procs.map(
    (p) =>
      `${readFileSync(`/proc/${p}/comm`, "utf8").trim()} ${(pss(p) / 1024).toFixed(0)} MiB (anonymous ${(rollup(p, "Anonymous") / 1024).toFixed(0)})`,
  );
  return { kib: procs.reduce((sum, p) => sum + pss(p), 0), names: each };
}

const shapes = () => [
  ["empty", 0],
  ["10,000", 10000],
  ...(LARGE ? [["20,000", 20000]] : []),
];
// The empty vault's start has no goal of its own: it is shown beside the others.
const startGoals = { "10,000": 1.1, "20,000": 1.15 };

test(
  "(a) start to painted person rows, against the floor",
  { timeout: 3600000 },
  async () => {
    const pairs = [];
    for (const [label, n] of shapes()) pairs.push(await prepared(label, n));
    const kinds = pairs.flatMap((p) => [p.floor, p.program]);
    const times = new Map(kinds.map((k) => [k, []]));
    const clicks = new Map(kinds.map((k) => [k, []]));
    for (let i = 0; i < RUNS; i++) {
      for (const kind of turned(kinds, i)) {
        const s = await open(kind);
        try {
          times.get(kind).push((await shownAt(s.wd)) - s.asked);
          if (kind.program && kind.name !== "vault-0")
            clicks.get(kind).push(await clickAnswer(s.wd));
        } finally {
          await stop(s);
        }
      }
    }
    const missed = [];
    for (const { floor, program } of pairs) {
      const f = median(times.get(floor));
      const m = median(times.get(program));
      const goal = startGoals[program.label];
      const line =
        `${program.label} persons: start to painted rows ${fmt(times.get(program))} ms, median ${m.toFixed(0)} ms; ` +
        `floor ${fmt(times.get(floor))} ms, median ${f.toFixed(0)} ms; ${(m / f).toFixed(2)}x the floor` +
        (goal ? ` (goal ${goal}x)` : "") +
        (clicks.get(program).length
          ? `; a click on a person row right after: ${fmt(clicks.get(program))} ms`
          : "");
      console.log(line);
      if (goal && m / f > goal) missed.push(line);
    }
    assert.deepEqual(missed, [], "warm start goals missed");
  },
);

test(
  "(b) window memory, empty and at 10,000 persons, against the floor",
  { timeout: 3600000 },
  async () => {
    const pairs = [
      await prepared("empty", 0),
      await prepared("10,000", 10000),
    ];
    const kinds = pairs.flatMap((p) => [p.floor, p.program]);
    const sizes = new Map(kinds.map((k) => [k, []]));
    for (let i = 0; i < RUNS; i++) {
      const round = [];
      for (const kind of turned(kinds, i)) {
        const s = await open(kind);
        try {
          await shownAt(s.wd);
          await settle(s.wd, kind);
          const p = windowPss(s.driver.pid);
          sizes.get(kind).push(p.kib);
          round.push(
            `${kind.program ? "program" : "floor"} ${kind.label}: ${(p.kib / 1024).toFixed(0)} MiB (${p.names.join(", ")})`,
          );
        } finally {
          await stop(s);
        }
      }
      console.log(`round ${i + 1}: ${round.join("; ")}`);
    }
    const goals = { empty: 1.2, "10,000": 1.4 };
    const missed = [];
    for (const { floor, program } of pairs) {
      const ratios = sizes
        .get(program)
        .map((kib, i) => kib / sizes.get(floor)[i]);
      const line = `window PSS, ${program.label}: ${ratios.map((r) => r.toFixed(2)).join(", ")}x the floor; median ${median(ratios).toFixed(2)}x (goal ${goals[program.label]}x)`;
      console.log(line);
      if (median(ratios) > goals[program.label]) missed.push(line);
    }
    assert.deepEqual(missed, [], "memory goals missed");
  },
);

// Keys typed one at a time into a search box: a name typed and taken back, and letters.
const TYPING = [
  "j",
  "a",
  "n",
  "s",
  "\uE003",
  "\uE003",
  "\uE003",
  "\uE003",
  "k",
  "u",
  "b",
  "\uE003",
  "\uE003",
  "\uE003",
  "p",
  "i",
  "\u00e9",
  "\uE003",
  "\uE003",
  "\uE003",
];

// Types one key into `sel` and answers the time from the key's arrival to the first painted frame
// in which the list marked by `listSel` shows the rows of the new text (data-query).
async function timeKey(wd, sel, listSel, key) {
  await wd.executeScript(
    `const [sel, listSel] = arguments;
     const box = document.querySelector(sel);
     const b = (window.__bench = {});
     box.addEventListener('keydown', () => { b.t0 = performance.now(); }, { once: true, capture: true });
     const frame = () => {
       const l = document.querySelector(listSel);
       if (b.t0 !== undefined && l && box.value !== b.before && l.dataset.query === box.value)
         setTimeout(() => { b.ms = performance.now() - b.t0; }, 0);
       else requestAnimationFrame(frame);
     };
     b.before = box.value;
     requestAnimationFrame(frame);`,
    sel,
    listSel,
  );
  await wd.findElement({ css: sel }).sendKeys(key);
  await wd.wait(
    async () =>
      typeof (await wd.executeScript("return window.__bench.ms")) === "number",
    30000,
  );
  return wd.executeScript("return window.__bench.ms");
}

test(
  "(c) a sidebar filter keystroke at 10,000 persons, against a plain filtered list in a bare window",
  { timeout: 3600000 },
  async () => {
    const { program, floor } = await prepared("10,000", 10000);
    const plainList = { ...floor, page: "filter.html" };
    const typed = new Map([
      [program, []],
      [plainList, []],
    ]);
    for (let i = 0; i < RUNS; i++) {
      for (const kind of turned([program, plainList], i)) {
        const s = await open(kind);
        try {
          await shownAt(s.wd);
          await settle(s.wd, kind);
          const [box, list] = kind.program
            ? [SEARCH, '[data-testid="sidebar-scroll"]']
            : ["#bench-plain-box", "#bench-plain-list"];
          for (const key of TYPING)
            typed.get(kind).push(await timeKey(s.wd, box, list, key));
        } finally {
          await stop(s);
        }
      }
      const [a, b] = [typed.get(program), typed.get(plainList)].map((t) =>
        t.slice(-TYPING.length),
      );
      console.log(
        `round ${i + 1}: sidebar median ${median(a).toFixed(1)} ms, p90 ${p90(a).toFixed(1)} ms; plain list median ${median(b).toFixed(1)} ms, p90 ${p90(b).toFixed(1)} ms`,
      );
    }
    const [sidebar, plain] = [typed.get(program), typed.get(plainList)];
    const ratio = median(sidebar) / median(plain);
    const ratio90 = p90(sidebar) / p90(plain);
    const line = `filter keystroke at 10,000 persons: sidebar median ${median(sidebar).toFixed(1)} ms, p90 ${p90(sidebar).toFixed(1)} ms; plain list median ${median(plain).toFixed(1)} ms, p90 ${p90(plain).toFixed(1)} ms; ratio median ${ratio.toFixed(2)}x, p90 ${ratio90.toFixed(2)}x (goal 2x, p90 included)`;
    console.log(line);
    assert.ok(ratio <= 2 && ratio90 <= 2, line);
  },
);

// Opens the calendar and answers the times from the click to the first painted frame of its
// month with what is read for it (the loading state gone), and to every appointment in (the
// "Refresh" icon still), and the longest gap between animation frames from the click on.
async function calendarOpen(wd) {
  return wd.executeAsyncScript(
    `const done = arguments[0];
     const button = document.querySelector('button[title="Calendar — all appointments"]');
     const dialog = () => [...document.querySelectorAll('[role="dialog"]')].find((d) => d.textContent.includes('Calendar'));
     const loadingShown = (d) => [...d.querySelectorAll('[role="status"]')].some((s) => s.textContent.includes('Loading appointments'));
     const spinning = (d) => !!d.querySelector('button[title="Refresh"] .animate-spin');
     const t0 = performance.now();
     let last = t0;
     let longest = 0;
     const gaps = [];
     let month;
     const frame = (now) => {
       longest = Math.max(longest, now - last);
       if (now - last > 100) gaps.push(Math.round(last - t0) + '+' + Math.round(now - last));
       last = now;
       const d = dialog();
       const grid = d && d.querySelector('[data-testid="month-view"]');
       if (month === undefined && grid && !loadingShown(d)) month = now - t0;
       if (month !== undefined && d && !spinning(d))
         return setTimeout(() => done({ month, all: performance.now() - t0, longest, gaps: gaps.join(' ') }), 0);
       if (performance.now() - t0 > 110000) return done({ month, all: null, longest, gaps: gaps.join(' ') });
       requestAnimationFrame(frame);
     };
     button.click();
     requestAnimationFrame(frame);`,
  );
}

test(
  "(d) the calendar's first open at 10,000 persons",
  { timeout: 3600000 },
  async () => {
    const sizes = [
      ["10,000", 10000, 1500],
      ...(LARGE ? [["20,000", 20000, 2500]] : []),
    ];
    const missed = [];
    for (const [label, n, goal] of sizes) {
      const { program } = await prepared(label, n);
      const runs = [];
      for (let i = 0; i < RUNS; i++) {
        const s = await open(program);
        try {
          await shownAt(s.wd);
          const settled = await settle(s.wd, program);
          runs.push({ ...(await calendarOpen(s.wd)), settled });
        } finally {
          await stop(s);
        }
      }
      const month = median(runs.map((r) => r.month ?? Infinity));
      const still = median(runs.map((r) => r.longest));
      const line = `calendar first open at ${label} persons: click → month shown ${fmt(runs.map((r) => r.month ?? NaN))} ms, median ${month.toFixed(0)} ms (goal ${goal} ms); click → every appointment in ${fmt(runs.map((r) => r.all ?? NaN))} ms; longest still frame ${fmt(runs.map((r) => r.longest))} ms, median ${still.toFixed(0)} ms (goal 100 ms); opened once settled, after ${fmt(runs.map((r) => r.settled))} ms; still frames over 100 ms (from the click + length) ${runs.map((r) => r.gaps || "none").join("; ")}`;
      console.log(line);
      if (month > goal || still > 100) missed.push(line);
    }
    assert.deepEqual(missed, [], "calendar goals missed");
  },
);
