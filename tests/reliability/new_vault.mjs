// A new practice's vault, as it is at first: person folders only, no "_meta" yet. Through the
// headless host:
// - four copies, each run as by a practitioner of their own (home, data and runtime folders of
//   its own), append to-do lines to one person at once, in several runs: every line is kept and
//   every failure is a clear error;
// - 44 writes of one file while another process holds that file's lock: each answers within
//   12 s (one wait per call, not one after another);
// - a vault without "_meta" inside a folder that has one: the lock is made inside the vault and
//   nothing outside it changes.
//
// Run alone: node new_vault.mjs <build folder> (or a folder holding a mavrel-vuvod-host)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { HostProcess } from './host.mjs';

const PERSON = 'Jan Jansen (1980-01-01)';
const BUSY = /^The vault is busy: another copy of the program is writing .+\. Try again\.$/;

// A vault made of persons only, written as a practice's first vault holds them.
function personsOnlyVault(vault) {
  fs.mkdirSync(path.join(vault, PERSON), { recursive: true });
  fs.writeFileSync(path.join(vault, PERSON, 'person.md'), '---\nperson_id: p-1\nname: Jan Jansen\ndate_of_birth: 1980-01-01\n---\n\n');
  fs.mkdirSync(path.join(vault, 'Piet Peters (1975-05-05)'));
}

function practitionerEnv(baseEnv, home) {
  const env = { ...baseEnv, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CONFIG_HOME: path.join(home, 'config'), XDG_RUNTIME_DIR: path.join(home, 'run') };
  fs.mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  return env;
}

// A failure the page can show as it stands: the busy text, never a failed rename of a shared
// temporary name or a call left without an answer.
const clearError = (r) => r.err !== undefined && typeof r.err === 'object' && r.err.type === 'FileWriteError' && BUSY.test(r.err.message);

// One run of four copies x `perCopy` appends, all in flight at once.
export async function fourCopiesOnANewVault({ exe, root, baseEnv, run, perCopy = 30, onEnd = () => {} }) {
  const vault = path.join(root, `new-vault-${run}`);
  personsOnlyVault(vault);
  const hadMeta = fs.existsSync(path.join(vault, '_meta'));
  const copies = [0, 1, 2, 3].map((c) => new HostProcess(exe, practitionerEnv(baseEnv, path.join(root, `run-${run}-practitioner-${c}`)), onEnd));
  const jobs = [];
  for (let i = 0; i < perCopy; i++)
    copies.forEach((host, c) => jobs.push(host.call('append_todo_to_file', { patientName: PERSON, text: `copy ${c} line ${i}`, vaultPath: vault }, 60000).then((r) => ({ r, text: `copy ${c} line ${i}` }))));
  const answers = await Promise.all(jobs);
  await Promise.all(copies.map((h) => h.close()));
  const todo = fs.existsSync(path.join(vault, PERSON, 'todo.md')) ? fs.readFileSync(path.join(vault, PERSON, 'todo.md'), 'utf8') : '';
  const lines = new Set(todo.split('\n').map((l) => l.trim()));
  let kept = 0;
  let failed = 0;
  let unclear = [];
  for (const { r, text } of answers) {
    const ok = r.err === undefined && !r.timeout;
    if (lines.has(`- [ ] ${text}`)) kept++;
    if (!ok) {
      failed++;
      if (!clearError(r)) unclear.push(JSON.stringify(r.err ?? 'no answer'));
    }
  }
  // A call that failed with a clear error may leave its line out; one that answered must not.
  const lost = answers.filter(({ r, text }) => r.err === undefined && !r.timeout && !lines.has(`- [ ] ${text}`)).length;
  return { total: answers.length, kept, failed, lost, unclear, hadMeta, lockInVault: fs.existsSync(path.join(vault, '_meta', '.write.lock')) };
}

// Holds the lock byte of `rel` in `vault`/_meta/.write.lock from another process (a classic
// record lock, which the program's own locks respect) until the returned release is called.
async function holdVaultLock(vault, rel) {
  fs.mkdirSync(path.join(vault, '_meta'), { recursive: true });
  const script = [
    'import fcntl, hashlib, os, struct, sys',
    `fd = os.open(${JSON.stringify(path.join(vault, '_meta', '.write.lock'))}, os.O_RDWR | os.O_CREAT, 0o600)`,
    `off = struct.unpack('<Q', hashlib.blake2b(${JSON.stringify(rel)}.encode(), digest_size=8).digest())[0] % 0x7fffffff`,
    'fcntl.lockf(fd, fcntl.LOCK_EX, 1, off, 0)',
    "sys.stdout.write('held\\n'); sys.stdout.flush()",
    'sys.stdin.read()',
  ].join('\n');
  const holder = spawn('python3', ['-c', script], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    holder.stdout.on('data', (d) => d.toString().includes('held') && resolve());
    holder.on('exit', () => reject(new Error('the lock holder ended early')));
  });
  return async () => {
    holder.stdin.end();
    await new Promise((resolve) => holder.on('exit', resolve));
  };
}

// `count` writes of one person's to-do file in flight while another process holds its lock:
// the seconds each took to answer, and whether each answered the busy text.
export async function writesBehindAHeldLock({ exe, root, baseEnv, count = 44, onEnd = () => {} }) {
  const vault = path.join(root, 'held-vault');
  personsOnlyVault(vault);
  fs.mkdirSync(path.join(vault, '_meta'));
  const release = await holdVaultLock(vault, `${PERSON}/todo.md`);
  const host = new HostProcess(exe, practitionerEnv(baseEnv, path.join(root, 'held-practitioner')), onEnd);
  await host.call('load_settings', { vaultPath: vault });
  const started = Date.now();
  const answers = await Promise.all(
    Array.from({ length: count }, (_, i) =>
      host.call('append_todo_to_file', { patientName: PERSON, text: `held ${i}`, vaultPath: vault }, 60000).then((r) => ({ r, seconds: (Date.now() - started) / 1000 })),
    ),
  );
  await release();
  const after = await host.call('append_todo_to_file', { patientName: PERSON, text: 'after', vaultPath: vault }, 20000);
  await host.close();
  return {
    count,
    slowest: Math.max(...answers.map((a) => (a.r.timeout ? Infinity : a.seconds))),
    within12: answers.filter((a) => !a.r.timeout && a.seconds <= 12).length,
    busy: answers.filter((a) => clearError(a.r)).length,
    writesAfterRelease: after.err === undefined && !after.timeout,
  };
}

// Every path under `folder` with its kind, size and change time, `skip` left out.
function snapshot(folder, skip, out = new Map()) {
  for (const e of fs.readdirSync(folder, { withFileTypes: true })) {
    const p = path.join(folder, e.name);
    if (p === skip) continue;
    const st = fs.lstatSync(p);
    out.set(p, `${e.isDirectory() ? 'd' : 'f'} ${st.size} ${st.mtimeMs}`);
    if (e.isDirectory()) snapshot(p, skip, out);
  }
  return out;
}

// A vault without "_meta" inside a folder that has one (an older vault, say): writes of the inner
// vault lock inside it and change nothing of the outer folder.
export async function nestedVault({ exe, root, baseEnv, onEnd = () => {} }) {
  const outer = path.join(root, 'outer');
  fs.mkdirSync(path.join(outer, '_meta'), { recursive: true });
  fs.writeFileSync(path.join(outer, '_meta', 'settings.json'), '{}\n');
  const vault = path.join(outer, 'inner vault');
  personsOnlyVault(vault);
  const before = snapshot(outer, vault);
  const host = new HostProcess(exe, practitionerEnv(baseEnv, path.join(root, 'nested-practitioner')), onEnd);
  const V = { vaultPath: vault };
  const answers = [
    await host.call('append_todo_to_file', { patientName: PERSON, text: 'nested', ...V }),
    await host.call('save_patient_memory', { patientName: PERSON, content: 'memory', ...V }),
    await host.call('link_patient_to_company', { patient: PERSON, companyName: 'Acme', ...V }),
  ];
  await host.close();
  const after = snapshot(outer, vault);
  const changed = [...new Set([...before.keys(), ...after.keys()])].filter((p) => before.get(p) !== after.get(p));
  return {
    answered: answers.filter((r) => r.err === undefined && !r.timeout).length,
    calls: answers.length,
    lockInVault: fs.existsSync(path.join(vault, '_meta', '.write.lock')),
    changedOutside: changed.map((p) => path.relative(outer, p)),
  };
}

export function describeNewVault(runs, held, nested) {
  const lines = runs.map((r, i) => `new vault run ${i + 1}: ${r.kept}/${r.total} to-do lines kept, ${r.failed} failed (${r.unclear.length} unclear), ${r.lost} answered but lost, lock file in the vault: ${r.lockInVault ? 'yes' : 'NO'}`);
  lines.push(`${held.count} writes behind a held lock: ${held.within12}/${held.count} answered within 12 s (slowest ${held.slowest === Infinity ? 'no answer' : `${held.slowest.toFixed(1)} s`}), ${held.busy} with the busy text, a write after the release ${held.writesAfterRelease ? 'succeeds' : 'FAILS'}`);
  lines.push(`nested vault: ${nested.answered}/${nested.calls} writes answered, lock file in the vault: ${nested.lockInVault ? 'yes' : 'NO'}, outside the vault changed: ${nested.changedOutside.length === 0 ? 'nothing' : nested.changedOutside.join(', ')}`);
  return lines;
}

export function newVaultPassed(runs, held, nested) {
  return (
    runs.every((r) => r.kept === r.total && r.failed === 0 && r.unclear.length === 0 && r.lost === 0 && r.lockInVault) &&
    held.within12 === held.count && held.busy === held.count && held.writesAfterRelease &&
    nested.answered === nested.calls && nested.lockInVault && nested.changedOutside.length === 0
  );
}

export async function runNewVault({ exe, root, baseEnv, runs = 5, onEnd = () => {} }) {
  const results = [];
  for (let run = 1; run <= runs; run++) results.push(await fourCopiesOnANewVault({ exe, root, baseEnv, run, onEnd }));
  const held = await writesBehindAHeldLock({ exe, root, baseEnv, onEnd });
  const nested = await nestedVault({ exe, root, baseEnv, onEnd });
  return { results, held, nested, passed: newVaultPassed(results, held, nested), lines: describeNewVault(results, held, nested) };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const build = process.argv[2];
  if (!build) throw new Error('usage: new_vault.mjs <build folder>');
  const exe = path.join(path.resolve(build), 'mavrel-vuvod-host');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-new-vault-'));
  const r = await runNewVault({ exe, root, baseEnv: process.env });
  fs.rmSync(root, { recursive: true, force: true });
  for (const line of r.lines) console.log(line);
  for (const run of r.results) for (const e of run.unclear.slice(0, 3)) console.log(`  unclear error: ${e}`);
  console.log(r.passed ? 'new vault: all checks passed' : 'new vault: FAILED');
  process.exit(r.passed ? 0 : 1);
}
