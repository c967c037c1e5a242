// @vitest-environment happy-dom
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { getCases, getEpisodeMetadata, savePatientMetadata } from '../../commands';
import { hostPerFile } from '../../testing';
import type { MainView } from '../types';
import { useCreationActions, type CreationActionsDeps } from './useCreationActions';

const suite = hostPerFile();
const DOMAIN = 'Occupational Medicine';

function mount(targets: Partial<CreationActionsDeps>) {
  const toasts: string[] = [];
  const views: MainView[] = [];
  const deps: CreationActionsDeps = {
    vaultPath: suite.vaultPath,
    specialties: [
      { name: DOMAIN, icon: 'briefcase', hasEpisodes: true, alwaysCreate: true, isPrimary: true },
      { name: 'Neurology', icon: 'brain', hasEpisodes: true, alwaysCreate: false },
    ],
    refreshVault: vi.fn(async () => undefined),
    setMainView: (v) => views.push(v),
    notify: (m) => toasts.push(m),
    newEpisodeTarget: null,
    newSessionTarget: null,
    addDomainTarget: null,
    newCaseTarget: null,
    linkTarget: null,
    setLinkTarget: () => undefined,
    ...targets,
  };
  return { ...renderHook(() => useCreationActions(deps)), toasts, views, deps };
}

describe('creating from the sidebar', () => {
  it('a new episode for 5 March 2024 is Episode_2024-03-05, not preventative; a blank date does nothing', async () => {
    const patient = 'Anna Berg (1980-01-01)';
    await savePatientMetadata({
      patient,
      metadata: { name: 'Anna Berg', date_of_birth: '1980-01-01' },
      vaultPath: suite.vaultPath,
    });
    const { result, deps } = mount({ newEpisodeTarget: { patient, specialty: DOMAIN } });
    await act(() => result.current.onConfirmNewEpisode('  '));
    expect(deps.refreshVault).not.toHaveBeenCalled();
    await act(() => result.current.onConfirmNewEpisode(' 2024-03-05 '));
    const meta = await getEpisodeMetadata({
      patient,
      episode: 'Episode_2024-03-05',
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });
    expect(meta).toMatchObject({ first_sick_day_date: '2024-03-05' });
    expect(meta?.is_preventative ?? false).toBe(false);
    expect(existsSync(join(suite.vaultPath, patient, DOMAIN, 'Episode_2024-03-05'))).toBe(true);
  });

  it('a new session opens its files; a new case with domains notes them and makes their folders; linking with a label makes a new case', async () => {
    const patient = 'Kees Dam (1975-03-03)';
    await savePatientMetadata({
      patient,
      metadata: { name: 'Kees Dam', date_of_birth: '1975-03-03' },
      vaultPath: suite.vaultPath,
    });
    const episode = { patient, specialty: DOMAIN, episode: 'Episode_2024-04-01' };
    const first = mount({ newEpisodeTarget: { patient, specialty: DOMAIN } });
    await act(() => first.result.current.onConfirmNewEpisode('2024-04-01'));

    const { result, views, toasts } = mount({ newSessionTarget: episode, newCaseTarget: { patient } });
    await act(() => result.current.onConfirmNewConsultation('2024-04-08'));
    expect(views.at(-1)).toMatchObject({ type: 'episode_files', ...episode });
    const session = (views.at(-1) as { consultation: string }).consultation;
    expect(existsSync(join(suite.vaultPath, patient, DOMAIN, 'Episode_2024-04-01', session))).toBe(true);

    await act(() => result.current.onConfirmCreateCase(' Back pain ', ['Neurology']));
    expect(toasts).toEqual([]);
    const cases = await getCases({ patient, vaultPath: suite.vaultPath });
    expect(cases).toEqual([expect.objectContaining({ label: 'Back pain', notes: 'Involved specialties: Neurology' })]);
    expect(existsSync(join(suite.vaultPath, patient, 'Neurology'))).toBe(true);

    const linking = mount({ linkTarget: { ...episode, cases: cases.map((c) => ({ id: c.id, label: c.label })) } });
    await act(() => linking.result.current.onConfirmLinkToCase('Knee', [cases[0].id]));
    const after = await getCases({ patient, vaultPath: suite.vaultPath });
    const knee = after.find((c) => c.label === 'Knee');
    expect(knee).toBeTruthy();
    const episodeFile = readFileSync(
      join(suite.vaultPath, patient, DOMAIN, 'Episode_2024-04-01', 'episode.md'),
      'utf8',
    );
    expect(episodeFile).toContain(knee?.id ?? 'missing');
    expect(toasts).toEqual([]);
  });

  it('a session in an episode that cannot be made shows the error toast', async () => {
    const { result, toasts } = mount({ newSessionTarget: { patient: '', specialty: DOMAIN, episode: 'Episode_x' } });
    await act(() => result.current.onConfirmNewConsultation('2024-04-08'));
    expect(toasts.at(-1) ?? '').toMatch(/^Couldn't create the session — ./);
  });
});
