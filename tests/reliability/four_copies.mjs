// Four copies of the headless host, each run as by a practitioner of their own (home, data,
// config and runtime folders of its own), making read-change-write updates of the same two
// files of one vault at once: the person's file (a company link each) and the time log (an
// entry each). The vault may be reached by one path or by one path per copy (two mounts of
// one network folder, say).
//
// Run alone: node four_copies.mjs <build folder> <vault path> [<vault path of copies 2 and 4>]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { HostProcess } from './host.mjs';

// Returns {kept, total, failed, errors, fault, listed}: updates found afterwards, updates made,
// calls that failed (with the first few errors), the first file that did not read back (or
// null), and whether any listing showed the vault's lock file.
export async function fourCopies({ exe, root, baseEnv, vaults, person, updates = 30, onEnd = () => {} }) {
  const copies = [];
  for (let c = 0; c < 4; c++) {
    const home = path.join(root, `practitioner-${c}`);
    const env = {
      ...baseEnv,
      HOME: home,
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_CONFIG_HOME: path.join(home, 'config'),
      XDG_RUNTIME_DIR: path.join(home, 'run'),
    };
    fs.mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
    copies.push({ host: new HostProcess(exe, env, onEnd), vaultPath: vaults[c % vaults.length] });
  }
  // Every copy alternates between the two files; all calls are in flight at once.
  const jobs = [];
  for (let i = 0; i < updates; i++) {
    copies.forEach(({ host, vaultPath }, c) =>
      jobs.push(
        i % 2 === 0
          ? host.call('link_patient_to_company', { patient: person, companyName: `Practice ${c}-${i}`, vaultPath }, 120000)
          : host.call('add_time_entry', { date: '2026-04-01', minutes: 1, scope: 'person', personName: person, note: `copy ${c}-${i}`, vaultPath }, 120000),
      ),
    );
  }
  const answers = await Promise.all(jobs);
  const errors = answers.filter((r) => r.err !== undefined || r.timeout).map((r) => JSON.stringify(r.err ?? 'no answer'));

  // Read back through every copy's own path; each must see every update.
  let fault = null;
  let kept = Infinity;
  let listed = false;
  for (const { host, vaultPath } of copies.slice(0, Math.min(vaults.length, 4))) {
    const V = { vaultPath };
    const meta = await host.call('get_patient_metadata', { patient: person, ...V });
    const entries = await host.call('get_time_entries', V);
    if (meta.err !== undefined || meta.timeout || entries.err !== undefined || entries.timeout) {
      fault ??= `read back through ${vaultPath}: ${JSON.stringify(meta.err ?? entries.err ?? 'no answer')}`;
      kept = 0;
      continue;
    }
    const links = new Set((meta.ok.companies ?? []).map((l) => l.name));
    const notes = new Set(entries.ok.map((e) => e.note));
    let seen = 0;
    for (let c = 0; c < 4; c++)
      for (let i = 0; i < updates; i++) if (i % 2 === 0 ? links.has(`Practice ${c}-${i}`) : notes.has(`copy ${c}-${i}`)) seen++;
    kept = Math.min(kept, seen);
    for (const [cmd, args] of [['get_vault_index', V], ['get_all_persons_summary', V], ['get_specialty_files', { patient: person, specialtyName: 'Occupational Medicine', ...V }]]) {
      const r = await host.call(cmd, args);
      if (JSON.stringify(r).includes('write.lock')) listed = true;
    }
  }
  await Promise.all(copies.map(({ host }) => host.close()));
  for (const f of walkFiles(vaults[0])) {
    if (f.endsWith('.json') && !path.basename(f).startsWith('.')) {
      try {
        JSON.parse(fs.readFileSync(f, 'utf8'));
      } catch {
        fault ??= `${f} does not parse`;
      }
    }
  }
  return { kept, total: 4 * updates, failed: errors.length, errors: errors.slice(0, 3), fault, listed };
}

function walkFiles(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walkFiles(p, out);
    else out.push(p);
  }
  return out;
}

export function describe(r, where) {
  return `four copies of their own ${where} x ${r.total / 4} updates of two files: ${r.kept}/${r.total} kept, ${r.failed} failed, files ${r.fault === null ? 'readable' : 'NOT readable'}, lock file ${r.listed ? 'LISTED' : 'not listed'}`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [build, ...vaults] = process.argv.slice(2);
  if (!build || vaults.length === 0) throw new Error('usage: four_copies.mjs <build folder> <vault path> [<vault path>]');
  const exe = path.join(path.resolve(build), 'mavrel-vuvod-host');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-four-copies-'));
  const setup = new HostProcess(exe, { ...process.env, HOME: root, XDG_DATA_HOME: path.join(root, 'data'), XDG_RUNTIME_DIR: path.join(root, 'run') });
  fs.mkdirSync(path.join(root, 'run'), { mode: 0o700 });
  const created = await setup.call('create_patient', { name: 'Jan Jansen', dateOfBirth: '1980-01-01', vaultPath: vaults[0] });
  const person = created.ok ?? `Jan Jansen (1980-01-01)`;
  // The vault's "_meta" folder, where the lock file lives, as every vault in use has one.
  await setup.call('add_time_entry', { date: '2026-04-01', minutes: 1, scope: 'person', personName: person, note: 'setup', vaultPath: vaults[0] });
  await setup.close();
  const r = await fourCopies({ exe, root, baseEnv: process.env, vaults, person });
  fs.rmSync(root, { recursive: true, force: true });
  console.log(describe(r, vaults.length > 1 ? `on ${vaults.length} paths` : 'on one path'));
  for (const e of r.errors) console.log(`  error: ${e}`);
  if (r.fault !== null) console.log(`  ${r.fault}`);
  process.exit(r.kept === r.total && r.failed === 0 && r.fault === null && !r.listed ? 0 : 1);
}
