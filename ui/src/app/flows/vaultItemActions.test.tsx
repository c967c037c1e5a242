// @vitest-environment happy-dom
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCase, getCases, saveEpisodeMetadata, saveReport } from '../../commands';
import type { ConfirmRequest } from '../../hooks/useConfirm';
import { useVaultIndex, type CurrentReport } from '../../hooks/useVaultIndex';
import { hostPerFile } from '../../testing';
import type { MoveItemTarget } from '../dialogs/pageDialog';
import type { EpisodeTarget, SelectedEpisode } from '../types';
import { useVaultItemActions } from './useVaultItemActions';

const suite = hostPerFile();
const DOMAIN = 'Occupational Medicine';
const OTHER = 'Neurology';

// Every file under a folder, as paths relative to it.
function filesUnder(root: string, rel = ''): string[] {
  const here = join(root, rel);
  if (!existsSync(here)) return [];
  return readdirSync(here).flatMap((name) => {
    const path = join(rel, name);
    return statSync(join(root, path)).isDirectory() ? filesUnder(root, path) : [path];
  });
}

async function fileReport(
  patient: string,
  episode: string,
  title: string,
  specialty = DOMAIN,
  reportType = 'consultation',
): Promise<string> {
  await saveEpisodeMetadata({
    patient,
    episode,
    specialty,
    firstSickDayDate: episode.slice(8),
    isPreventative: false,
    vaultPath: suite.vaultPath,
  });
  return saveReport({
    title,
    content: `# ${title}\n\nText.`,
    reportType,
    patientName: patient,
    episodeName: episode,
    specialty,
    vaultPath: suite.vaultPath,
  });
}

interface Harness {
  answer: boolean;
  asked: ConfirmRequest[];
  toasts: string[];
  closeTarget: EpisodeTarget | null;
  clearResult: ReturnType<typeof vi.fn>;
}

// Mounts the actions over the vault's index, once that has been read.
async function mount(h: Harness, open: CurrentReport | null) {
  const mounted = renderHook(() => {
    const vault = useVaultIndex(suite.vaultPath, () => undefined, DOMAIN);
    const [moveTarget, setMoveTarget] = useState<MoveItemTarget | null>(null);
    const [selected, setSelected] = useState<SelectedEpisode | null>(null);
    const [seeded, setSeeded] = useState(false);
    if (!seeded && open) {
      setSeeded(true);
      vault.setCurrentReport(open);
    }
    const actions = useVaultItemActions({
      vaultPath: suite.vaultPath,
      confirm: async (request) => {
        h.asked.push(request);
        return h.answer;
      },
      currentReport: vault.currentReport,
      setCurrentReport: vault.setCurrentReport,
      refreshVault: vault.refreshVault,
      clearResult: h.clearResult,
      deleteReport: vault.deleteReport,
      selectedEpisode: selected,
      setSelectedEpisode: setSelected,
      closeTarget: h.closeTarget,
      moveTarget,
      setMoveTarget,
      notify: (message) => h.toasts.push(message),
    });
    return { actions, vault, moveTarget, setMoveTarget, selected, setSelected };
  });
  await waitFor(() => expect(mounted.result.current.vault.indexLoaded).toBe(true), { timeout: 10_000 });
  return mounted;
}

let h: Harness;
afterEach(cleanup);
beforeEach(() => {
  h = { answer: true, asked: [], toasts: [], closeTarget: null, clearResult: vi.fn() };
});

describe('deleting from the sidebar', () => {
  it('asks before deleting a report, keeps it on cancel and empties the panel when the open one goes', async () => {
    const person = 'Anna Berg (1980-01-01)';
    const file = await fileReport(person, 'Episode_2026-01-05', 'Intake');
    const open = { patient: person, specialty: DOMAIN, episode: 'Episode_2026-01-05', filename: file, status: null };
    const { result } = await mount(h, open);
    const before = filesUnder(suite.vaultPath).filter((f) => f.endsWith(file));
    expect(before).toHaveLength(1);

    h.answer = false;
    let answered: boolean | undefined;
    await act(async () => {
      answered = await result.current.actions.onDeleteReport(person, 'Episode_2026-01-05', file, DOMAIN);
    });
    expect(answered).toBe(false);
    expect(h.asked[0]).toMatchObject({
      title: 'Delete report?',
      message: `Delete "${file}"? This action cannot be undone.`,
      confirmLabel: 'Delete',
      variant: 'danger',
    });
    expect(filesUnder(suite.vaultPath).filter((f) => f.endsWith(file))).toHaveLength(1);
    expect(result.current.vault.currentReport).toEqual(open);

    h.answer = true;
    await act(async () => {
      answered = await result.current.actions.onDeleteReport(person, 'Episode_2026-01-05', file, DOMAIN);
    });
    expect(answered).toBe(true);
    expect(filesUnder(suite.vaultPath).filter((f) => f.endsWith(file))).toHaveLength(0);
    expect(h.clearResult).toHaveBeenCalled();
    expect(result.current.vault.currentReport).toBeNull();
  });

  it('deletes an episode and a person with their confirmation texts; another person’s open report stays', async () => {
    const kept = 'Kees Dam (1975-03-03)';
    const gone = 'Lies Veld (1990-02-02)';
    const keptFile = await fileReport(kept, 'Episode_2026-02-01', 'Kept');
    await fileReport(gone, 'Episode_2026-02-02', 'One');
    await fileReport(gone, 'Episode_2026-02-09', 'Two');
    const open = { patient: kept, specialty: DOMAIN, episode: 'Episode_2026-02-01', filename: keptFile, status: null };
    const { result } = await mount(h, open);

    await act(() => result.current.actions.onDeleteEpisode(gone, 'Episode_2026-02-02', DOMAIN));
    expect(h.asked[0]).toMatchObject({
      title: 'Delete episode?',
      message: 'This deletes Episode_2026-02-02 and every report inside it. It cannot be undone.',
      confirmLabel: 'Delete episode',
      variant: 'danger',
    });
    expect(existsSync(join(suite.vaultPath, gone, DOMAIN, 'Episode_2026-02-02'))).toBe(false);
    expect(existsSync(join(suite.vaultPath, gone, DOMAIN, 'Episode_2026-02-09'))).toBe(true);

    await act(() => result.current.actions.onDeletePerson(gone));
    expect(h.asked[1]).toMatchObject({
      title: 'Delete person?',
      message: `This deletes ${gone} and everything filed under them — every episode, report and todo. It cannot be undone.`,
      confirmLabel: 'Delete everything',
      variant: 'danger',
    });
    expect(existsSync(join(suite.vaultPath, gone))).toBe(false);
    expect(result.current.vault.currentReport).toEqual(open);
    expect(h.clearResult).not.toHaveBeenCalled();
    await waitFor(() => expect(Object.keys(result.current.vault.vaultIndex)).not.toContain(gone));
  });

  it('deletes a case but leaves its episodes, and shows the failure of an unknown case as a toast', async () => {
    const person = 'Mila Roos (1985-05-05)';
    await fileReport(person, 'Episode_2026-03-01', 'Case report');
    const made = await createCase({ patient: person, label: 'Back pain', vaultPath: suite.vaultPath });
    const { result } = await mount(h, null);
    await act(() => result.current.actions.onDeleteCase(person, made.id));
    expect(h.asked[0]).toMatchObject({
      title: 'Delete case?',
      message: 'Episodes stay in the vault — they are only unlinked from this case.',
      confirmLabel: 'Delete case',
    });
    expect(await getCases({ patient: person, vaultPath: suite.vaultPath })).toEqual([]);
    expect(existsSync(join(suite.vaultPath, person, DOMAIN, 'Episode_2026-03-01'))).toBe(true);

    await act(() => result.current.actions.onDeletePerson('Nobody Here (1900-01-01)'));
    expect(h.toasts.at(-1) ?? '').toMatch(/^Couldn't delete the person — ./);
  });
});

describe('the deletion questions', () => {
  // A question that opens on Cancel turns an Enter pressed as it appears into a no.
  it('open with the focus on Cancel, and a no keeps the person and the report', async () => {
    const person = 'Lena Vos (1990-06-06)';
    const file = await fileReport(person, 'Episode_2026-03-03', 'Intake');
    const { result } = await mount(h, null);
    h.answer = false;
    await act(async () => {
      await result.current.actions.onDeleteReport(person, 'Episode_2026-03-03', file, DOMAIN);
      await result.current.actions.onDeletePerson(person);
    });
    expect(h.asked.map((q) => [q.title, q.focusCancel])).toEqual([
      ['Delete report?', true],
      ['Delete person?', true],
    ]);
    expect(filesUnder(join(suite.vaultPath, person)).filter((f) => f.endsWith(file))).toHaveLength(1);
  });
});

describe('closing, reopening and moving', () => {
  it('closes and reopens the open report’s episode, the panel following its new folder name', async () => {
    const person = 'Olga Tak (1970-07-07)';
    const file = await fileReport(person, 'Episode_2026-04-01', 'Consult');
    const open = { patient: person, specialty: DOMAIN, episode: 'Episode_2026-04-01', filename: file, status: null };
    h.closeTarget = { patient: person, specialty: DOMAIN, episode: 'Episode_2026-04-01' };
    const { result } = await mount(h, open);

    await act(() => result.current.actions.onConfirmCloseEpisode('   '));
    expect(existsSync(join(suite.vaultPath, person, DOMAIN, 'Episode_2026-04-01'))).toBe(true);

    await act(() => result.current.actions.onConfirmCloseEpisode(' 2026-04-20 '));
    const closedName = result.current.vault.currentReport?.episode ?? '';
    expect(closedName).not.toBe('Episode_2026-04-01');
    expect(filesUnder(join(suite.vaultPath, person)).some((f) => f.includes(closedName) && f.endsWith(file))).toBe(
      true,
    );
    expect(existsSync(join(suite.vaultPath, person, DOMAIN, 'Episode_2026-04-01'))).toBe(false);

    await act(() => result.current.actions.onReopenEpisode(person, closedName, DOMAIN));
    expect(h.asked.at(-1)).toMatchObject({
      title: 'Reopen episode?',
      message: 'The episode moves back to active, so new sessions can be added to it.',
      confirmLabel: 'Reopen',
    });
    const reopened = result.current.vault.currentReport?.episode ?? '';
    expect(reopened).not.toBe(closedName);
    expect(filesUnder(join(suite.vaultPath, person)).some((f) => f.includes(reopened) && f.endsWith(file))).toBe(true);
  });

  it('moves an episode to another domain and a report to another episode; the open report follows', async () => {
    const person = 'Piet Laan (1965-06-06)';
    const file = await fileReport(person, 'Episode_2026-05-01', 'Moving');
    const other = await fileReport(person, 'Episode_2026-05-20', 'Target', DOMAIN, 'letter');
    const open = { patient: person, specialty: DOMAIN, episode: 'Episode_2026-05-01', filename: file, status: null };
    const { result } = await mount(h, open);

    act(() =>
      result.current.setMoveTarget({
        kind: 'episode',
        patient: person,
        fromSpecialty: DOMAIN,
        episode: 'Episode_2026-05-01',
      }),
    );
    await act(() => result.current.actions.onConfirmMoveItem({ toSpecialty: OTHER }));
    expect(filesUnder(join(suite.vaultPath, person, OTHER, 'Episode_2026-05-01'))).toContain(join('Reports', file));
    expect(existsSync(join(suite.vaultPath, person, DOMAIN, 'Episode_2026-05-01'))).toBe(false);
    expect(result.current.vault.currentReport).toMatchObject({ specialty: OTHER, episode: 'Episode_2026-05-01' });
    expect(result.current.moveTarget).toBeNull();

    act(() =>
      result.current.setMoveTarget({
        kind: 'report',
        patient: person,
        fromSpecialty: OTHER,
        fromEpisode: 'Episode_2026-05-01',
        filename: file,
      }),
    );
    await act(() => result.current.actions.onConfirmMoveItem({ toSpecialty: DOMAIN, toEpisode: 'Episode_2026-05-20' }));
    const moved = filesUnder(join(suite.vaultPath, person, DOMAIN, 'Episode_2026-05-20'));
    expect(moved).toEqual(expect.arrayContaining([join('Reports', file), join('Reports', other)]));
    expect(
      filesUnder(join(suite.vaultPath, person, OTHER)).filter((f) => f.endsWith('.md') && !f.endsWith('episode.md')),
    ).toEqual([]);
    expect(result.current.vault.currentReport).toMatchObject({
      specialty: DOMAIN,
      episode: 'Episode_2026-05-20',
      filename: file,
    });
  });

  it('keeps the move dialog open and shows a toast when the move fails', async () => {
    const person = 'Rob Veen (1960-01-01)';
    const { result } = await mount(h, null);
    const target: MoveItemTarget = {
      kind: 'episode',
      patient: person,
      fromSpecialty: DOMAIN,
      episode: 'Episode_1999-01-01',
    };
    act(() => result.current.setMoveTarget(target));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await act(() => result.current.actions.onConfirmMoveItem({ toSpecialty: OTHER }));
    log.mockRestore();
    expect(result.current.moveTarget).toEqual(target);
    expect(h.toasts.at(-1) ?? '').toMatch(/^Couldn't move that item — ./);
  });

  it('follows a renamed episode in the open report and the selected episode', async () => {
    const open = {
      patient: 'Sam (1990-01-01)',
      specialty: DOMAIN,
      episode: 'Episode_2026-06-01',
      filename: 'x.md',
      status: null,
    };
    const { result } = await mount(h, open);
    act(() =>
      result.current.setSelected({ patient: 'Sam (1990-01-01)', specialty: DOMAIN, episode: 'Episode_2026-06-01' }),
    );
    act(() =>
      result.current.actions.onEpisodeRenamed('Sam (1990-01-01)', DOMAIN, 'Episode_2026-06-01', 'Episode_2026-06-02'),
    );
    expect(result.current.vault.currentReport?.episode).toBe('Episode_2026-06-02');
    expect(result.current.selected?.episode).toBe('Episode_2026-06-02');
  });
});
