// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { deleteVaultFile, saveReport } from '../commands';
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
