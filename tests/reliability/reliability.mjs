// The back end under hostile conditions, driven through the headless host: copies killed in
// the middle of writes, links planted at the names the writers use, pipes and devices in place
// of vault files, input nested beyond any real document, two copies writing one vault, four
// copies of four practitioners writing one vault (also a new one without "_meta"), and a scan
// for the keys used. Fixed seeds; every wait is bounded.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { HostProcess } from './host.mjs';
import { describe, fourCopies } from './four_copies.mjs';
import { runNewVault } from './new_vault.mjs';

const build = process.argv[2];
if (!build) throw new Error('usage: reliability.mjs <build folder>');
const exe = path.join(path.resolve(build), 'mavrel-vuvod-host');
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-reliability-'));
const env = {
  ...process.env,
  HOME: root,
  XDG_DATA_HOME: path.join(root, 'data'),
  XDG_CONFIG_HOME: path.join(root, 'config'),
  XDG_RUNTIME_DIR: path.join(root, 'run'),
};
fs.mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
const keys = ['sk-ant-reliability-0001', 'gsk_reliability_0002'];
const stderrAll = [];
let failures = 0;
let seed = 20261215;
const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const check = (cond, what) => {
  if (!cond) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
  return cond;
};

// A copy of the headless host; what it wrote to stderr goes to the key scan when it ends.
class Host extends HostProcess {
  constructor(ownEnv = env) {
    super(exe, ownEnv, (err) => stderrAll.push(err));
  }
}

const walk = (dir, out = []) => {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else out.push(p);
  }
  return out;
};
const started = Date.now();
const seconds = () => `${((Date.now() - started) / 1000).toFixed(1)} s`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- one vault, its person and the writes of every kind ----
const vault = path.join(root, 'vault');
fs.mkdirSync(vault);
const V = { vaultPath: vault };
const setup = new Host();
const person = (await setup.call('create_patient', { name: 'Jan Jansen', dateOfBirth: '1980-01-01', ...V })).ok;
check(typeof person === 'string', 'a person is created');
check((await setup.call('create_specialty_folder', { patient: person, specialtyName: 'Occupational Medicine', ...V })).ok !== undefined, 'a specialty folder is created');
const meta = (await setup.call('get_patient_metadata', { patient: person, ...V })).ok;
await setup.close();
const big = (n) => 'x'.repeat(n);
const upload = path.join(root, 'upload.bin');
fs.writeFileSync(upload, Buffer.alloc(8 << 20, 7));
const writes = {
  save_todo_file: (i) => ['save_todo_file', { patientName: person, content: `# To-do\n\n- [ ] round ${i}\n${big(1 << 20)}\n` }],
  append_todo_to_file: (i) => ['append_todo_to_file', { patientName: person, text: `item ${i}` }],
  save_patient_memory: (i) => ['save_patient_memory', { patientName: person, content: `memory ${i}\n${big(1 << 20)}` }],
  save_settings: (i) => ['save_settings', { settingsData: JSON.stringify({ round: i, pad: big(1 << 20) }) }],
  save_library: (i) => ['save_library', { libraryData: JSON.stringify({ items: [], round: i, pad: big(1 << 20) }) }],
  add_time_entry: (i) => ['add_time_entry', { date: '2026-01-02', minutes: 1 + (i % 60), scope: 'person', personName: person }],
  create_case: (i) => ['create_case', { patient: person, label: `case ${i}`, notes: big(1 << 18) }],
  save_patient_metadata: (i) => ['save_patient_metadata', { patient: person, metadata: { ...meta, date_of_birth: `1980-01-${String(1 + (i % 28)).padStart(2, '0')}` } }],
  upload_specialty_file: () => ['upload_specialty_file', { patient: person, specialtyName: 'Occupational Medicine', sourcePath: upload }],
  create_patient: (i) => ['create_patient', { name: `Kill Round ${i}`, dateOfBirth: '1990-02-03' }],
};
const reads = [
  ['read_todo_file', { patientName: person }],
  ['get_patient_memory', { patientName: person }],
  ['load_settings', {}],
  ['load_library', {}],
  ['get_time_entries', {}],
  ['get_cases', { patient: person }],
  ['get_patient_metadata', { patient: person }],
  ['get_all_persons_summary', {}],
];
// Every file readable: each read answers without error, every JSON file parses, and no
// attachment is listed that is not whole.
const vaultIntact = async (host) => {
  for (const [cmd, args] of reads) {
    const r = await host.call(cmd, { ...args, ...V });
    if (!r.ok && r.ok !== null && r.ok !== '') {
      if (r.err !== undefined || r.timeout) return `${cmd}: ${JSON.stringify(r.err ?? 'no answer')}`;
    }
  }
  const files = await host.call('get_specialty_files', { patient: person, specialtyName: 'Occupational Medicine', ...V });
  for (const f of files.ok ?? []) {
    const size = fs.statSync(path.join(vault, person, 'Occupational Medicine', f)).size;
    if (size !== 8 << 20) return `attachment ${f} holds ${size} bytes`;
  }
  for (const f of walk(vault)) {
    if (f.endsWith('.json') && !path.basename(f).startsWith('.')) {
      try {
        JSON.parse(fs.readFileSync(f, 'utf8'));
      } catch {
        return `${f} does not parse`;
      }
    }
  }
  return null;
};

// ---- kill rounds ----
let rounds = 0;
let intact = 0;
const roundsPerKind = 4;
for (const [kind, make] of Object.entries(writes)) {
  for (let i = 0; i < roundsPerKind; i++) {
    const h = new Host();
    await h.call('load_settings', V);
    // A few writes of the kind, killed at a random moment among them: some rounds kill before
    // the first write ends, some between writes, some after.
    const done = [];
    for (let k = 0; k < 3; k++) done.push(h.call(make(i * 3 + k)[0], { ...make(i * 3 + k)[1], ...V }, 5000));
    if (i === 0) await done[0];
    await sleep(Math.floor(rnd() * 30));
    await h.kill();
    rounds++;
    const r = new Host();
    const fault = await vaultIntact(r);
    await r.close();
    if (check(fault === null, `after a kill during ${kind}: ${fault}`)) intact++;
  }
}
console.log(`[${seconds()}] kill rounds: ${intact}/${rounds} intact over ${Object.keys(writes).length} write kinds`);

// ---- what killed writes leave behind is never listed, and goes once no write owns it ----
{
  const h = new Host();
  const episode = path.join(vault, person, 'Occupational Medicine', 'Leftovers');
  const report = (await h.call('save_report', { title: 't', content: 'whole', reportType: 'letter', patientName: person,
    episodeName: 'Leftovers', specialty: 'Occupational Medicine', ...V })).ok;
  // A process that has ended: its pid names the hidden temporary files of a killed copy.
  const gone = spawn(process.execPath, ['-e', '']);
  await new Promise((resolve) => gone.on('exit', resolve));
  const specialtyFolder = path.join(vault, person, 'Occupational Medicine');
  const planted = [
    path.join(episode, 'Reports', `${report}.tmp`),
    path.join(episode, 'episode.md.tmp'),
    path.join(episode, 'Reports', `.${report}.${gone.pid}-0123456789ab.tmp`),
    path.join(specialtyFolder, `.scan.pdf.${gone.pid}-0123456789ab.tmp`),
    path.join(specialtyFolder, 'notes.md.tmp'),
  ];
  for (const f of planted) fs.writeFileSync(f, 'half');
  const index = JSON.stringify((await h.call('get_vault_index', V)).ok ?? null);
  const listed = JSON.stringify((await h.call('get_specialty_files', { patient: person, specialtyName: 'Occupational Medicine', ...V })).ok ?? null);
  await h.close();
  const shown = [index, listed].some((t) => t.includes('.tmp'));
  const left = planted.filter((f) => fs.existsSync(f)).length;
  const names = (t) => (t.match(/"[^"]*\.tmp"/g) ?? []).join(', ');
  check(index.includes(report) && !shown, `no write's temporary file is listed: ${names(index)} ${names(listed)}`);
  check(left === 0, `${left} unowned temporary files left after listing`);
  console.log(`[${seconds()}] write leftovers: ${planted.length} planted, ${shown ? 'SHOWN' : 'none listed'}, ${left} left after listing`);
}

// ---- links planted at every temporary and job-file name ----
const outside = path.join(root, 'outside');
fs.mkdirSync(outside);
const target = path.join(outside, 'precious.txt');
fs.writeFileSync(target, 'precious\n');
const before = fs.statSync(target);
let probes = 0;
let planted = 0;
const links = [];
for (const f of walk(vault)) {
  if (f.endsWith('.tmp')) continue;
  const link = f + '.tmp';
  fs.rmSync(link, { force: true });
  fs.symlinkSync(target, link);
  links.push(link);
  planted++;
}
// A job file with a key, its temporary name linked outside, and a job file that is itself a link.
const reportsDir = path.join(vault, person, 'Occupational Medicine', 'E1', 'Reports');
fs.mkdirSync(reportsDir, { recursive: true });
const jobFile = path.join(reportsDir, '.r1.md.job.json');
fs.writeFileSync(jobFile, JSON.stringify({ payload: { provider: 'anthropic', api_key: keys[0] } }));
fs.symlinkSync(target, jobFile + '.tmp');
const outsideJob = path.join(outside, 'job.json');
fs.writeFileSync(outsideJob, JSON.stringify({ payload: { provider: 'groq', api_key: keys[1] } }));
fs.symlinkSync(outsideJob, path.join(reportsDir, '.r2.md.job.json'));
const outsideJobBefore = fs.readFileSync(outsideJob, 'utf8');
planted += 2;
{
  const h = new Host();
  for (const [kind, make] of Object.entries(writes)) {
    const r = await h.call(make(99)[0], { ...make(99)[1], ...V }, 20000);
    probes++;
    check(r.err === undefined && !r.timeout, `${kind} with links planted answers ${JSON.stringify(r.err ?? 'nothing')}`);
  }
  const c = await h.call('cleanup_orphan_generations', V, 20000);
  probes++;
  check(c.ok && c.ok.redactedKeys === 2 && c.ok.failedRedactions === 0, `clean-up redacts both job files: ${JSON.stringify(c)}`);
  await h.close();
}
const after = fs.statSync(target);
const untouched =
  fs.readFileSync(target, 'utf8') === 'precious\n' && after.mtimeMs === before.mtimeMs && fs.readFileSync(outsideJob, 'utf8') === outsideJobBefore &&
  fs.readdirSync(outside).length === 2;
check(untouched, 'nothing outside the vault changed');
for (const link of links) fs.rmSync(link, { force: true });
console.log(`[${seconds()}] link probes: ${probes} writes with ${planted} links planted, outside the vault ${untouched ? 'unchanged' : 'CHANGED'}`);

// ---- pipes and devices in place of vault files ----
const hostile = [
  ['todo.md', 'fifo', ['read_todo_file', { patientName: person }]],
  ['todo.md', '/dev/zero', ['count_open_todos', { patientName: person }]],
  ['person.md', 'fifo', ['get_patient_metadata', { patient: person }]],
  ['person.md', '/dev/urandom', ['get_all_persons_summary', {}]],
  ['_memory.md', '/dev/zero', ['get_patient_memory', { patientName: person }]],
  ['_memory.md', 'fifo', ['get_vault_index', {}]],
];
let hostileAnswered = 0;
let peak = 0;
for (const [name, kind, [cmd, args]] of hostile) {
  const file = path.join(vault, person, name);
  const saved = fs.existsSync(file) ? fs.readFileSync(file) : null;
  fs.rmSync(file, { force: true });
  if (kind === 'fifo') execFileSync('mkfifo', [file]);
  else fs.symlinkSync(kind, file);
  const h = new Host();
  const t0 = Date.now();
  const r = await h.call(cmd, { ...args, ...V }, 10000);
  const ms = Date.now() - t0;
  peak = Math.max(peak, h.peakMemoryKiB());
  await h.close();
  fs.rmSync(file, { force: true });
  if (saved) fs.writeFileSync(file, saved);
  if (check(!r.timeout && h.peakMemoryKiB() < 512 * 1024, `${cmd} with ${name} as ${kind} answers within 10 s`)) hostileAnswered++;
  void ms;
}
check(peak < 512 * 1024, `memory stays bounded (${peak} KiB)`);
console.log(`[${seconds()}] hostile files: ${hostileAnswered}/${hostile.length} answered within 10 s, peak memory ${Math.round(peak / 1024)} MiB`);

// ---- deep nesting of every argument kind and of files ----
const deep = (n) => '['.repeat(n) + ']'.repeat(n);
const deepObj = (n) => '{"a":'.repeat(n) + '1' + '}'.repeat(n);
const deepCalls = [
  ['read_todo_file', 'patientName', deep(100000)], // text argument
  ['save_patient_metadata', 'metadata', deepObj(100000)], // record argument
  ['create_patient', 'personRoles', deep(100000)], // list argument
  ['add_tracking_entry', 'data', deepObj(100000)], // JSON argument
  ['get_time_entries', 'vaultPath', deep(60000)], // optional argument
];
let deepAnswered = 0;
{
  const h = new Host();
  for (const [cmd, key, value] of deepCalls) {
    const args = `{"patient":${JSON.stringify(person)},"patientName":${JSON.stringify(person)},"name":"D","dateOfBirth":"1990-01-01","specialty":"S","episode":"E","date":"2026-01-01","kind":"k","title":"t","vaultPath":${JSON.stringify(vault)},"${key}":${value}}`;
    const id = 900000 + deepAnswered;
    const p = new Promise((resolve) => {
      const t = setTimeout(() => resolve({ timeout: true }), 10000);
      h.pending.set(id, (m) => {
        clearTimeout(t);
        resolve(m);
      });
    });
    h.send(`{"id":${id},"cmd":"${cmd}","args":${args}}`);
    const r = await p;
    if (check(typeof r.err === 'string' && r.err.includes(`\`${key}\``), `${cmd} with a deep ${key} is refused naming it: ${JSON.stringify(r).slice(0, 200)}`)) deepAnswered++;
  }
  // A deep id is answered as a request without one.
  h.send(`{"id":${deep(100000)},"cmd":"load_settings","args":{}}`);
  const alive = await h.call('load_settings', V);
  check(alive.ok !== undefined, 'the host still answers after deep input');
  await h.close();
}
// Files nested beyond any real one.
const deepFiles = [
  [path.join(vault, '_meta', 'settings.json'), deepObj(100000), ['load_settings', {}]],
  [path.join(vault, '_meta', 'library.json'), deep(100000), ['load_library', {}]],
  [path.join(vault, person, 'person.md'), `---\nname: ${deep(100000)}\n---\n`, ['get_patient_metadata', { patient: person }]],
  [path.join(reportsDir, '.deep.md.job.json'), `{"payload":{"api_key":"x","n":${deep(100000)}}}`, ['cleanup_orphan_generations', {}]],
];
let deepFilesAnswered = 0;
for (const [file, text, [cmd, args]] of deepFiles) {
  const saved = fs.existsSync(file) ? fs.readFileSync(file) : null;
  fs.writeFileSync(file, text);
  const h = new Host();
  const r = await h.call(cmd, { ...args, ...V }, 10000);
  const exit = await h.close();
  const unchanged = fs.readFileSync(file, 'utf8') === text;
  if (check(!r.timeout && exit.signal === null && unchanged, `${cmd} with a deep ${path.basename(file)} answers and leaves it: ${JSON.stringify(r).slice(0, 200)}`)) deepFilesAnswered++;
  if (saved) fs.writeFileSync(file, saved);
  else fs.rmSync(file);
}
console.log(`[${seconds()}] deep inputs: ${deepAnswered}/${deepCalls.length} arguments refused naming the argument, ${deepFilesAnswered}/${deepFiles.length} files answered without a crash`);

// ---- two copies writing one vault, one of them through another spelling ----
const alias = path.join(root, 'alias');
fs.symlinkSync(vault, alias);
{
  const a = new Host();
  const b = new Host();
  const n = 30;
  const jobs = [];
  for (let i = 0; i < n; i++) {
    jobs.push(a.call('append_todo_to_file', { patientName: person, text: `host A ${i}`, vaultPath: vault }, 30000));
    jobs.push(b.call('append_todo_to_file', { patientName: person, text: `host B ${i}`, vaultPath: alias + '/' }, 30000));
    jobs.push(a.call('add_time_entry', { date: '2026-03-01', minutes: 1, scope: 'person', personName: person, note: `A${i}`, vaultPath: vault }, 30000));
    jobs.push(b.call('add_time_entry', { date: '2026-03-01', minutes: 1, scope: 'person', personName: person, note: `B${i}`, vaultPath: alias }, 30000));
  }
  const answers = await Promise.all(jobs);
  check(answers.every((r) => r.err === undefined && !r.timeout), 'every concurrent update answers');
  const c = new Host();
  const todo = (await c.call('read_todo_file', { patientName: person, ...V })).ok ?? '';
  const entries = (await c.call('get_time_entries', V)).ok ?? [];
  const fault = await vaultIntact(c);
  await Promise.all([a.close(), b.close(), c.close()]);
  let todosKept = 0;
  let entriesKept = 0;
  for (const h of ['A', 'B']) {
    for (let i = 0; i < n; i++) {
      if (todo.includes(`host ${h} ${i}\n`) || todo.endsWith(`host ${h} ${i}`)) todosKept++;
      if (entries.some((e) => e.note === `${h}${i}`)) entriesKept++;
    }
  }
  check(todosKept === 2 * n, `to-dos kept: ${todosKept}/${2 * n}`);
  check(entriesKept === 2 * n, `time entries kept: ${entriesKept}/${2 * n}`);
  check(fault === null, `every file readable after two hosts: ${fault}`);
  console.log(`[${seconds()}] two hosts x ${n} updates of two files: ${todosKept + entriesKept}/${4 * n} kept, files ${fault === null ? 'readable' : 'NOT readable'}`);
}

// ---- four copies, each run as by a practitioner of their own, on one vault ----
let fourCopiesFigure = '';
{
  const r = await fourCopies({ exe, root, baseEnv: env, vaults: [vault], person, onEnd: (err) => stderrAll.push(err) });
  const c = new Host();
  const fault = r.fault ?? (await vaultIntact(c));
  await c.close();
  check(r.failed === 0, `every update of four copies answers: ${r.errors.join('; ')}`);
  check(r.kept === r.total, `updates of four copies kept: ${r.kept}/${r.total}`);
  check(fault === null, `every file readable after four copies: ${fault}`);
  check(!r.listed, 'the vault lock file is never listed');
  check(fs.existsSync(path.join(vault, '_meta', '.write.lock')), 'the vault lock file is in _meta');
  fourCopiesFigure = `four copies of their own: ${r.kept}/${r.total} kept, ${r.failed} failed`;
  console.log(`[${seconds()}] ${describe({ ...r, fault }, 'on one vault')}`);
}

// ---- a new practice's vault (persons only, no "_meta"): four copies, a held lock, a nested vault ----
let newVaultFigure = '';
{
  const r = await runNewVault({ exe, root, baseEnv: env, onEnd: (err) => stderrAll.push(err) });
  for (const line of r.lines) console.log(`[${seconds()}] ${line}`);
  check(r.passed, 'a new vault keeps every to-do of four copies, answers every write behind a held lock within 12 s, and locks a nested vault inside itself');
  const kept = r.results.reduce((n, x) => n + x.kept, 0);
  const total = r.results.reduce((n, x) => n + x.total, 0);
  newVaultFigure = `new vault: ${kept}/${total} kept in ${r.results.length} runs, slowest held write ${r.held.slowest.toFixed(1)} s`;
}

// ---- the keys used appear nowhere ----
{
  const h = new Host();
  await h.call('list_anthropic_models', { apiKey: keys[0] }, 15000);
  await h.close();
}
let found = 0;
for (const f of walk(root)) {
  let st;
  try {
    st = fs.lstatSync(f);
  } catch {
    continue;
  }
  if (!st.isFile() || f === outsideJob) continue;
  const text = fs.readFileSync(f, 'latin1');
  for (const k of keys) if (text.includes(k)) found++, console.log(`key found in ${f}`);
}
for (const e of stderrAll) for (const k of keys) if (e.includes(k)) found++, console.log('key found in stderr');
check(found === 0, 'no key found');
console.log(`[${seconds()}] keys found: ${found}`);

fs.rmSync(root, { recursive: true, force: true });
console.log(`${failures === 0 ? 'reliability: all checks passed' : `reliability: ${failures} check(s) failed`} (${fourCopiesFigure}; ${newVaultFigure})`);
process.exit(failures === 0 ? 0 : 1);
