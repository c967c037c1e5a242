// @vitest-environment happy-dom
import { existsSync } from 'node:fs';
import { readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { deleteVaultFile, getCachedVaultPersons, getVaultPersons, saveReport } from '../commands';
import { askEarly, earlyAnswersIn, setTransport } from '../shell';
import { emitForTest } from '../shell/event';
import { hostPerFile, quietConsole } from '../testing';
import { useVaultIndex } from './useVaultIndex';

const suite = hostPerFile();
const DOMAIN = 'Occupational Medicine';
const ELODIE = 'Élodie Test (1980-01-01)';
let filename = '';
let janReport = '';

beforeAll(async () => {
  filename = await saveReport({
    title: 'Intake',
    content: 'x',
    reportType: 'consultation',
    patientName: ELODIE,
    episodeName: 'Episode_2026-02-02',
    specialty: DOMAIN,
    vaultPath: suite.vaultPath,
  });
  janReport = await saveReport({
    title: 'Other',
    content: 'y',
    reportType: 'consultation',
    patientName: 'Jan Vries (1975-03-03)',
    episodeName: 'Preventief_2025-11-11',
    specialty: DOMAIN,
    vaultPath: suite.vaultPath,
  });
});

describe('vault index', () => {
  it('reloads on a report event, and deleting and renaming report their failures as text', async () => {
    quietConsole('error'); // the failed deletion is logged
    const onError = vi.fn();
    const { result, unmount } = renderHook(() => useVaultIndex(suite.vaultPath, onError, DOMAIN));
    await waitFor(() => expect(Object.keys(result.current.vaultIndex)).toHaveLength(2), { timeout: 10_000 });
    await saveReport({
      title: 'New',
      content: 'z',
      reportType: 'consultation',
      patientName: 'Nieuw Persoon (2000-02-02)',
      episodeName: 'Episode_2026-03-03',
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });
    // Saving emits nothing; a deletion elsewhere does, and the index follows it whole.
    await deleteVaultFile({
      patient: 'Jan Vries (1975-03-03)',
      episode: 'Preventief_2025-11-11',
      specialty: DOMAIN,
      filename: janReport,
      vaultPath: suite.vaultPath,
    });
    const before = result.current.vaultIndex;
    await waitFor(() => expect(Object.keys(result.current.vaultIndex)).toContain('Nieuw Persoon (2000-02-02)'), {
      timeout: 10_000,
    });
    // A person that did not change keeps its entry; a reload that changes nothing keeps the index.
    const after = result.current.vaultIndex;
    expect(after[ELODIE]).toBe(before[ELODIE]);
    expect(after['Jan Vries (1975-03-03)']).not.toBe(before['Jan Vries (1975-03-03)']);
    await act(() => result.current.refreshVault());
    expect(result.current.vaultIndex).toBe(after);

    let text = '';
    await act(async () => {
      text = await result.current.loadReport(ELODIE, 'Episode_2026-02-02', filename);
    });
    expect(text).toContain('x');
    expect(result.current.currentReport).toMatchObject({ patient: ELODIE, specialty: DOMAIN, filename, status: null });

    let ok = true;
    await act(async () => {
      ok = await result.current.deleteReport(ELODIE, 'Episode_2026-02-02', 'missing.md');
    });
    expect(ok).toBe(false);
    expect(onError).toHaveBeenCalledWith(expect.stringMatching(/^Delete failed: (?!\[object)/));

    await act(async () => {
      ok = await result.current.renameReport(ELODIE, 'Episode_2026-02-02', filename, 'renamed.md');
    });
    expect(ok).toBe(true);
    expect(result.current.currentReport?.filename).toBe('renamed.md');
    await act(async () => {
      ok = await result.current.deleteReport(ELODIE, 'Episode_2026-02-02', 'renamed.md');
    });
    expect(ok).toBe(true);
    expect(result.current.currentReport).toBeNull();
    unmount();
  });
});

// A consultation report of `person` in a vault.
function report(vaultPath: string, person: string, title = 'Intake') {
  return saveReport({
    title,
    content: 'x',
    reportType: 'consultation',
    patientName: person,
    episodeName: 'Episode_2026-01-01',
    specialty: DOMAIN,
    vaultPath,
  });
}

// Reads `vault` fresh, which keeps its rows in the cache folder, until the cache holds them: the
// folder keeps the last vault read only, and a read of another vault that an earlier test left
// under way may take its place meanwhile.
// Answers the cached rows.
async function cacheRowsOf(vault: string) {
  return waitFor(async () => {
    const fresh = await getVaultPersons({ vaultPath: vault });
    const cached = await getCachedVaultPersons({ vaultPath: vault });
    expect(Object.keys(cached ?? {}).sort()).toEqual(Object.keys(fresh).sort());
    return cached;
  });
}

// The page's transport with the fresh reads of the index held until `release` is called.
function holdFreshReads() {
  let release = () => {};
  const held = new Promise<void>((r) => (release = r));
  const host = suite.host.transport;
  setTransport({
    call: (cmd, args) => (cmd === 'get_vault_persons' ? held.then(() => host.call(cmd, args)) : host.call(cmd, args)),
  });
  return () => release();
}

// The cache files the back end keeps of the indexes it read.
async function cacheFiles(): Promise<string[]> {
  const home = suite.host.env.XDG_CACHE_HOME;
  const out: string[] = [];
  for (const app of await readdir(home)) {
    const folder = join(home, app, 'persons-index');
    if (existsSync(folder)) for (const f of await readdir(folder)) out.push(join(folder, f));
  }
  return out;
}

describe('a burst of report events', () => {
  it('reads the vault twice, not once per event', async () => {
    const onError = vi.fn();
    const { result, unmount } = renderHook(() => useVaultIndex(suite.vaultPath, onError, DOMAIN));
    await waitFor(() => expect(result.current.indexFresh).toBe(true), { timeout: 10_000 });
    const asked = vi.spyOn(suite.host.transport, 'call');
    const reads = () => asked.mock.calls.filter(([cmd]) => cmd === 'get_vault_persons').length;
    const announce = (i: number) =>
      emitForTest('report-generation-updated', {
        patient: ELODIE,
        specialty: DOMAIN,
        episode: 'Episode_2026-02-02',
        filename: `${i} Interrupted.md`,
      });
    try {
      // The hook listens once an event it is sent makes it read; after the read that follows
      // every ask so far, none is running.
      await waitFor(() => {
        act(() => announce(0));
        expect(reads()).toBeGreaterThan(0);
      });
      await act(() => result.current.refreshVault());
      asked.mockClear();

      let last: Promise<void> = Promise.resolve();
      act(() => {
        for (let i = 1; i <= 40; i++) announce(i);
        // Asked after the burst, so answered by the read that answers it too.
        last = result.current.refreshVault();
      });
      await act(() => last);
      expect(reads()).toBe(2);
    } finally {
      asked.mockRestore();
      unmount();
    }
  });
});

describe('cached index at start', () => {
  afterEach(() => setTransport(suite.host.transport));

  it('shows the rows of the last read at once, then the fresh read whole', async () => {
    const vault = join(suite.host.root, 'cached');
    for (const p of ['Anna (1970)', 'Bram (1971)', 'Cor (1972)']) await report(vault, p);
    await cacheRowsOf(vault);
    // Since that read: Bram is gone, Dirk is new and Anna has a second report.
    await rm(join(vault, 'Bram (1971)'), { recursive: true });
    await report(vault, 'Dirk (1973)');
    await report(vault, 'Anna (1970)', 'Second');

    const release = holdFreshReads();
    const { result, unmount } = renderHook(() => useVaultIndex(vault, vi.fn(), DOMAIN));
    await waitFor(() => expect(result.current.indexLoaded).toBe(true));
    expect(result.current.indexFresh).toBe(false);
    expect(Object.keys(result.current.vaultIndex).sort()).toEqual(['Anna (1970)', 'Bram (1971)', 'Cor (1972)']);
    const cached = result.current.vaultIndex;

    release();
    await waitFor(() => expect(result.current.indexFresh).toBe(true));
    const fresh = result.current.vaultIndex;
    expect(Object.keys(fresh).sort()).toEqual(['Anna (1970)', 'Cor (1972)', 'Dirk (1973)']);
    // The cached rows hold what a closed row shows; the fresh read brings each person's domains.
    expect(cached['Cor (1972)'].specialties).toEqual({});
    expect(Object.keys(fresh['Cor (1972)'].specialties)).toEqual([DOMAIN]);
    expect(fresh['Anna (1970)'].specialties[DOMAIN].episodes).toEqual({ 'Episode_2026-01-01': 2 });
    unmount();
  });

  it('keeps the cached rows of a vault that cannot be read, marked as not current with the error, until a read works', async () => {
    quietConsole('error'); // the failed read is logged
    const vault = join(suite.host.root, 'unmounted');
    await report(vault, 'Anna (1970)');
    // The rows kept of its last read, answered as they are now (another test's read of another
    // vault may take the cache folder's place meanwhile).
    const rows = await cacheRowsOf(vault);
    // The share is gone: every fresh read fails, until it is back.
    let mounted = false;
    const host = suite.host.transport;
    setTransport({
      call: (cmd, args) =>
        cmd === 'get_cached_vault_persons'
          ? Promise.resolve(rows)
          : cmd === 'get_vault_persons' && !mounted
            ? Promise.reject(new Error('No such device: ' + vault))
            : host.call(cmd, args),
    });
    const onError = vi.fn();
    const { result, unmount } = renderHook(() => useVaultIndex(vault, onError, DOMAIN));
    await waitFor(() => expect(result.current.indexError).toContain('No such device'));
    expect(onError).toHaveBeenCalledWith(expect.stringMatching(/^Vuvod Error: .*No such device/));
    expect(result.current.indexLoaded).toBe(true);
    expect(result.current.indexFresh).toBe(false);
    expect(Object.keys(result.current.vaultIndex)).toEqual(['Anna (1970)']);
    mounted = true;
    await act(() => result.current.refreshVault());
    expect(result.current.indexError).toBeNull();
    expect(result.current.indexFresh).toBe(true);
    expect(Object.keys(result.current.vaultIndex['Anna (1970)'].specialties)).toEqual([DOMAIN]);
    unmount();
  });

  it("never shows one vault's rows as another's: a new vault path shows nothing until its own are in", async () => {
    const first = join(suite.host.root, 'first');
    const second = join(suite.host.root, 'second');
    await report(first, 'Anna (1970)');
    await report(second, 'Bram (1971)');
    const { result, rerender, unmount } = renderHook(({ path }) => useVaultIndex(path, vi.fn(), DOMAIN), {
      initialProps: { path: first },
    });
    await waitFor(() => expect(result.current.indexFresh).toBe(true));
    expect(Object.keys(result.current.vaultIndex)).toEqual(['Anna (1970)']);
    const release = holdFreshReads();
    rerender({ path: second });
    expect(result.current.indexLoaded).toBe(false);
    expect(result.current.indexFresh).toBe(false);
    expect(result.current.vaultIndex).toEqual({});
    release();
    await waitFor(() => expect(result.current.indexFresh).toBe(true));
    expect(Object.keys(result.current.vaultIndex)).toEqual(['Bram (1971)']);
    unmount();
  });

  it('shows in its first render the answers asked for early that are in by then, and reads nothing again', async () => {
    const vault = join(suite.host.root, 'early');
    await report(vault, 'Anna (1970)');
    await getVaultPersons({ vaultPath: vault });
    await report(vault, 'Bram (1971)');
    const asked: string[] = [];
    const host = suite.host.transport;
    setTransport({ call: (cmd, args) => (asked.push(cmd), host.call(cmd, args)) });
    const path = { vaultPath: vault };
    const cases = [
      ['cached rows', ['get_cached_vault_persons'], ['Anna (1970)'], false],
      ['the fresh read', ['get_cached_vault_persons', 'get_vault_persons'], ['Anna (1970)', 'Bram (1971)'], true],
    ] as const;
    for (const [, early, persons, fresh] of cases) {
      for (const cmd of early) askEarly(cmd, path);
      await earlyAnswersIn(10000);
      asked.length = 0;
      const release = fresh ? () => {} : holdFreshReads();
      const { result, unmount } = renderHook(() => useVaultIndex(vault, vi.fn(), DOMAIN));
      expect(result.current.indexLoaded).toBe(true);
      expect(result.current.indexFresh).toBe(fresh);
      expect(Object.keys(result.current.vaultIndex).sort()).toEqual(persons);
      await act(async () => new Promise((r) => setTimeout(r, 50)));
      // The cached rows are not asked for again; a fresh read in hand is not made again.
      expect(asked.filter((c) => c === 'get_cached_vault_persons' || (fresh && c === 'get_vault_persons'))).toEqual([]);
      release();
      unmount();
      setTransport({ call: (cmd, args) => (asked.push(cmd), host.call(cmd, args)) });
    }
  });

  // Spoils the cache a read of `vault` wrote.
  const spoiled = (spoil: (text: string) => string) => async (vault: string) => {
    await report(vault, 'Eva (1980)');
    const before = new Set(await cacheFiles());
    await getVaultPersons({ vaultPath: vault });
    const [file] = (await cacheFiles()).filter((f) => !before.has(f));
    await writeFile(file, spoil(await readFile(file, 'utf8')));
  };
  it.each([
    ['a cache file that is not whole', spoiled((text) => text.slice(0, -3))],
    ['a cache file of something else', spoiled(() => 'not an index')],
    [
      'the cache of the vault when it was empty',
      async (vault: string) => {
        await getVaultPersons({ vaultPath: vault });
        await report(vault, 'Eva (1980)');
      },
    ],
  ])('with %s nothing is shown until the vault is read', async (_, prepare) => {
    const vault = join(suite.host.root, `vault-${Math.random().toString(36).slice(2)}`);
    await prepare(vault);
    const release = holdFreshReads();
    const cachedRead = suite.host.answered('get_cached_vault_persons');
    const { result, unmount } = renderHook(() => useVaultIndex(vault, vi.fn(), DOMAIN));
    await cachedRead;
    expect(result.current.indexLoaded).toBe(false);
    expect(result.current.vaultIndex).toEqual({});
    release();
    await waitFor(() => expect(result.current.indexLoaded).toBe(true));
    expect(Object.keys(result.current.vaultIndex)).toEqual(['Eva (1980)']);
    unmount();
  });
});

describe('opening a report', () => {
  afterEach(() => setTransport(suite.host.transport));

  it('takes its status from its own front matter, and never waits for the walk of the whole vault', async () => {
    const vault = join(suite.host.root, 'statuses');
    const person = 'Greet Smit (1990-05-05)';
    const episode = 'Episode_2026-04-04';
    const first = await saveReport({
      title: 'Intake',
      content: 'released text',
      reportType: 'consultation',
      patientName: person,
      episodeName: episode,
      specialty: DOMAIN,
      vaultPath: vault,
    });
    const reports = join(vault, person, DOMAIN, episode, 'Reports');
    expect(await readdir(reports)).toContain(first);
    const withStatus = (status: string, body: string) =>
      `---\ntitle: Draft\ntype: consultation\nstatus: ${status}\n${status === 'failed' ? "error: 'API error: timed out'\n" : ''}---\n\n${body}\n`;
    await writeFile(join(reports, '20260404 0900 Generating.md'), withStatus('generating', ''));
    await writeFile(join(reports, '20260404 0910 Failed.md'), withStatus('failed', ''));
    await writeFile(join(reports, '20260404 0920 Draft.md'), withStatus('ready_for_review', 'draft text'));
    // A report of the same name in another person's episode, still generating, lends it nothing.
    const other = join(vault, 'Piet Bos (1970-01-01)', DOMAIN, episode, 'Reports');
    await saveReport({
      title: 'Intake',
      content: 'y',
      reportType: 'consultation',
      patientName: 'Piet Bos (1970-01-01)',
      episodeName: episode,
      specialty: DOMAIN,
      vaultPath: vault,
    });
    await writeFile(join(other, first), withStatus('generating', ''));

    const asked: string[] = [];
    const host = suite.host.transport;
    setTransport({ call: (cmd, args) => (asked.push(cmd), host.call(cmd, args)) });
    const { result, unmount } = renderHook(() => useVaultIndex(vault, vi.fn(), DOMAIN));
    await waitFor(() => expect(result.current.indexFresh).toBe(true));
    const cases = [
      [first, null, 'released text'],
      ['20260404 0900 Generating.md', 'generating', ''],
      ['20260404 0910 Failed.md', 'failed', ''],
      ['20260404 0920 Draft.md', 'ready_for_review', 'draft text'],
    ] as const;
    for (const [file, status, text] of cases) {
      let shown = '';
      await act(async () => {
        shown = await result.current.loadReport(person, episode, file);
      });
      expect(shown).toBe(text);
      expect(result.current.currentReport).toEqual({
        patient: person,
        specialty: DOMAIN,
        episode,
        filename: file,
        status,
      });
    }
    expect(asked).not.toContain('get_in_progress_reports');
    unmount();
  });
});
