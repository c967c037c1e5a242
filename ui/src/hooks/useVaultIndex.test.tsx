// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { deleteVaultFile, saveReport } from '../commands';
import { useHost } from '../testing';
import { useVaultIndex } from './useVaultIndex';

const suite = useHost();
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
  it('opens what a search finds and closes only what it opened itself', async () => {
    const onError = vi.fn();
    const { result, unmount } = renderHook(() => useVaultIndex(suite.vaultPath, onError, DOMAIN));
    await waitFor(() => expect(Object.keys(result.current.vaultIndex)).toHaveLength(2), { timeout: 10_000 });
    expect(localStorage.getItem('mv_show_vault')).toBe('false');

    act(() => result.current.toggleSpecialty(`${ELODIE}_${DOMAIN}`));
    act(() => result.current.setSearchQuery('elodie'));
    expect(Object.keys(result.current.filteredVaultIndex)).toEqual([ELODIE]);
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    act(() => result.current.setSearchQuery(''));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(false);
    expect(result.current.expandedSpecialties.has(`${ELODIE}_${DOMAIN}`)).toBe(true);

    // An episode name keeps the person with only that episode.
    act(() => result.current.setSearchQuery('preventief_2025'));
    const jan = result.current.filteredVaultIndex['Jan Vries (1975-03-03)'];
    expect(Object.keys(jan.specialties[DOMAIN].episodes)).toEqual(['Preventief_2025-11-11']);
    expect(result.current.filteredVaultIndex[ELODIE]).toBeUndefined();
    unmount();
  });

  it('a person closed during a search opens again at the next keystroke; Collapse all closes the found ones', async () => {
    const { result, unmount } = renderHook(() => useVaultIndex(suite.vaultPath, vi.fn(), DOMAIN));
    await waitFor(() => expect(Object.keys(result.current.vaultIndex)).toHaveLength(2), { timeout: 10_000 });
    act(() => result.current.setSearchQuery('e'));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    act(() => result.current.togglePerson(ELODIE));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(false);
    expect(result.current.expandedSpecialties.has(`${ELODIE}/${DOMAIN}`)).toBe(true);
    act(() => result.current.setSearchQuery('el'));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    act(() => result.current.collapseAll());
    expect(result.current.expandedPersons.size).toBe(0);
    expect(result.current.expandedSpecialties.has(`${ELODIE}/${DOMAIN}`)).toBe(false);
    unmount();
  });

  it('reloads on a report event, and deleting and renaming report their failures as text', async () => {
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
    await waitFor(() => expect(Object.keys(result.current.vaultIndex)).toContain('Nieuw Persoon (2000-02-02)'), { timeout: 10_000 });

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
