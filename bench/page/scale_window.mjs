// The window at a practice's scale, each figure a ratio to its baseline in the same run:
// (a) start → the sidebar's first painted frame with its rows (or its empty state), for an empty
//     vault, 1,000 and 10,000 persons, against a bare WebKitGTK window (bare_window.c, built here)
//     started the same way; then a click on a person row right after the rows show;
// (b) the window's proportional memory (program + web process + network process) at 10,000
//     persons against the bare window's, and the same window on an empty vault;
// (c) a sidebar filter keystroke at 10,000 persons against a plain filtered list in the same
//     web view.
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
} from "node:fs";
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
  waitFor,
} from "../../tests/e2e/support.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const makeVault = join(build, "bench/make_vault");
const vaults = resolve(
  process.env.MV_BENCH_VAULTS || join(build, "bench-vaults"),
);
const ROW = '[data-testid="person-node"]';
const SEARCH = 'input[placeholder="Search people..."]';
const RUNS = Number(process.env.MV_BENCH_RUNS || 3);

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const p90 = (a) =>
  [...a].sort((x, y) => x - y)[
    Math.min(a.length - 1, Math.ceil(a.length * 0.9) - 1)
  ];
const fmt = (a) => a.map((m) => m.toFixed(0)).join(", ");

function bareBinary() {
  const out = join(scratch, "bare_window");
  execSync(
    `cc -O2 ${JSON.stringify(join(here, "bare_window.c"))} -o ${JSON.stringify(out)} $(pkg-config --cflags --libs webkit2gtk-4.1)`,
  );
  return out;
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
async function session(binary, browserName, name) {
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
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    })
    .build();
  return { wd, driver, asked };
}

async function stop({ wd, driver }) {
  await wd.quit().catch(() => {});
  driver.kill();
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
// shows the rows of its read of the vault (kept by the program for the next start).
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
    // The web view writes its local storage to disk shortly after.
    await new Promise((r) => setTimeout(r, 1500));
  } finally {
    await stop(s);
  }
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

test(
  "(a) start to painted person rows, against a bare window",
  { timeout: 1800000 },
  async () => {
    const bare = bareBinary();
    const shapes = [
      ["empty", 0],
      ["1,000", 1000],
      ["10,000", 10000],
    ];
    for (const [, n] of shapes) {
      vaultFor(`start-${n}`, n);
      await openSidebarOnce(`start-${n}`);
    }
    const times = { bare: [] };
    const clicks = {};
    for (const [label] of shapes) {
      times[label] = [];
      clicks[label] = [];
    }
    for (let i = 0; i < RUNS; i++) {
      const b = await session(bare, "bare-window", "start-bare");
      times.bare.push((await shownAt(b.wd)) - b.asked);
      await stop(b);
      for (const [label, n] of shapes) {
        const s = await session(e2eBinary, "mavrel-vuvod", `start-${n}`);
        try {
          times[label].push((await shownAt(s.wd)) - s.asked);
          if (n > 0) clicks[label].push(await clickAnswer(s.wd));
        } finally {
          await stop(s);
        }
      }
    }
    const b = median(times.bare);
    console.log(
      `bare window: start to painted rows ${fmt(times.bare)} ms; median ${b.toFixed(0)} ms`,
    );
    const goals = { empty: 1.3, "1,000": 1.4, "10,000": 1.5 };
    for (const [label, n] of shapes) {
      const m = median(times[label]);
      console.log(
        `${label} persons: start to painted rows ${fmt(times[label])} ms; median ${m.toFixed(0)} ms = ${(m / b).toFixed(2)}x bare (goal ${goals[label]}x)` +
          (n > 0
            ? `; a click on a person row right after: ${fmt(clicks[label])} ms (goal 100 ms)`
            : ""),
      );
    }
  },
);

// The program's window memory on the default vault of `name`, once the counts, the search
// preparation and the reloads after start have settled.
async function settledPss(name) {
  const s = await session(e2eBinary, "mavrel-vuvod", name);
  try {
    await shownAt(s.wd);
    await new Promise((r) => setTimeout(r, 5000));
    return windowPss(s.driver.pid);
  } finally {
    await stop(s);
  }
}

test(
  "(b) window memory at 10,000 persons, against a bare window",
  { timeout: 1800000 },
  async () => {
    const bare = bareBinary();
    vaultFor("pss-10000", 10000);
    await openSidebarOnce("pss-10000");
    // The same window on an empty vault: what the page costs before any vault data.
    vaultFor("pss-empty", 0);
    await openSidebarOnce("pss-empty");
    const ratios = [];
    const empties = [];
    for (let i = 0; i < RUNS; i++) {
      const b = await session(bare, "bare-window", "pss-bare");
      await shownAt(b.wd);
      await new Promise((r) => setTimeout(r, 3000));
      const bp = windowPss(b.driver.pid);
      await stop(b);
      const ap = await settledPss("pss-10000");
      const ep = await settledPss("pss-empty");
      ratios.push(ap.kib / bp.kib);
      empties.push(ep.kib / bp.kib);
      console.log(
        `run ${i + 1}: bare ${(bp.kib / 1024).toFixed(0)} MiB (${bp.names.join(", ")}); 10,000 persons ${(ap.kib / 1024).toFixed(0)} MiB (${ap.names.join(", ")}); ${(ap.kib / bp.kib).toFixed(2)}x; empty vault ${(ep.kib / 1024).toFixed(0)} MiB (${ep.names.join(", ")}); ${(ep.kib / bp.kib).toFixed(2)}x`,
      );
    }
    console.log(
      `window PSS at 10,000 persons: ${ratios.map((r) => r.toFixed(2)).join(", ")}x bare; median ${median(ratios).toFixed(2)}x (goal 1.5x); empty vault ${empties.map((r) => r.toFixed(2)).join(", ")}x bare; median ${median(empties).toFixed(2)}x`,
    );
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

// A plain filtered list over the same web view: the person names of the index in an array,
// filtered by a folded "contains" on every key, the first rows that fit drawn as plain elements.
const PLAIN_LIST = `
  const names = arguments[0];
  const folded = names.map((n) => n.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase());
  const host = document.createElement('div');
  host.id = 'bench-plain';
  host.style.cssText = 'position:fixed;left:0;top:0;width:288px;height:100vh;background:#fff;z-index:99999;display:flex;flex-direction:column';
  const box = document.createElement('input');
  box.id = 'bench-plain-box';
  const list = document.createElement('div');
  list.id = 'bench-plain-list';
  list.style.cssText = 'flex:1;overflow:auto';
  list.dataset.query = '';
  host.append(box, list);
  document.body.append(host);
  const draw = () => {
    const q = box.value.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase().trim();
    const rows = [];
    for (let i = 0; i < names.length && rows.length < 60; i++) if (folded[i].includes(q)) rows.push(names[i]);
    list.replaceChildren(...rows.map((n) => { const d = document.createElement('div'); d.style.cssText = 'height:28px;line-height:28px;padding-left:12px;font-size:13px'; d.textContent = n; return d; }));
    list.dataset.query = box.value;
  };
  box.addEventListener('input', draw);
  draw();`;

test(
  "(c) a sidebar filter keystroke at 10,000 persons, against a plain filtered list",
  { timeout: 1800000 },
  async () => {
    vaultFor("keys-10000", 10000);
    await openSidebarOnce("keys-10000");
    const s = await session(e2eBinary, "mavrel-vuvod", "keys-10000");
    try {
      const { wd } = s;
      await shownAt(wd);
      // The counts and the search preparation run after the first rows show.
      await new Promise((r) => setTimeout(r, 5000));
      const persons = await wd.executeAsyncScript(
        `const done = arguments[0];
       window.webkit.messageHandlers.mv.postMessage(JSON.stringify({ cmd: 'get_vault_persons', args: {} }))
         .then((t) => done(Object.keys(JSON.parse(t).value)));`,
      );
      assert.ok(persons.length >= 10000, `persons: ${persons.length}`);
      const sidebar = [];
      const plain = [];
      for (let run = 0; run < RUNS; run++) {
        for (const key of TYPING)
          sidebar.push(
            await timeKey(wd, SEARCH, '[data-testid="sidebar-scroll"]', key),
          );
        await wd.executeScript(PLAIN_LIST, persons);
        for (const key of TYPING)
          plain.push(
            await timeKey(wd, "#bench-plain-box", "#bench-plain-list", key),
          );
        await wd.executeScript(
          `document.getElementById('bench-plain').remove()`,
        );
        console.log(
          `run ${run + 1}: sidebar median ${median(sidebar.slice(-TYPING.length)).toFixed(1)} ms, p90 ${p90(sidebar.slice(-TYPING.length)).toFixed(1)} ms; plain list median ${median(plain.slice(-TYPING.length)).toFixed(1)} ms, p90 ${p90(plain.slice(-TYPING.length)).toFixed(1)} ms`,
        );
      }
      console.log(
        `filter keystroke at 10,000 persons: sidebar median ${median(sidebar).toFixed(1)} ms, p90 ${p90(sidebar).toFixed(1)} ms; plain list median ${median(plain).toFixed(1)} ms, p90 ${p90(plain).toFixed(1)} ms; ratio median ${(median(sidebar) / median(plain)).toFixed(2)}x, p90 ${(p90(sidebar) / p90(plain)).toFixed(2)}x (goal 2x)`,
      );
    } finally {
      await stop(s);
    }
  },
);
