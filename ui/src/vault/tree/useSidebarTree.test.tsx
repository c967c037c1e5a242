// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { getVaultIndex, saveReport, type VaultIndex } from '../../commands';
import { useHost } from '../../testing';
import { anyOpen } from '../../foundation/searchExpansion';
import { useSidebarTree } from './useSidebarTree';

const suite = useHost();
const DOMAIN = 'Occupational Medicine';
const ELODIE = 'Élodie Test (1980-01-01)';
const JAN = 'Jan Vries (1975-03-03)';
let index: VaultIndex;

beforeAll(async () => {
  for (const [patientName, episodeName] of [
    [ELODIE, 'Episode_2026-02-02'],
    [JAN, 'Preventief_2025-11-11'],
  ]) {
    await saveReport({
      title: 'Intake',
      content: 'x',
      reportType: 'consultation',
      patientName,
      episodeName,
      specialty: DOMAIN,
      vaultPath: suite.vaultPath,
    });
  }
  index = await getVaultIndex({ vaultPath: suite.vaultPath });
});

describe('the sidebar search and open nodes', () => {
  it('opens what a search finds and closes only what it opened itself', () => {
    const { result } = renderHook(() => useSidebarTree(index));
    act(() => result.current.toggleSpecialty(`${ELODIE}/${DOMAIN}`));
    // Accents and case are ignored.
    act(() => result.current.setSearchQuery('ELODIE'));
    expect(result.current.shownQuery).toBe('ELODIE');
    expect(Object.keys(result.current.filteredVaultIndex)).toEqual([ELODIE]);
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    act(() => result.current.setSearchQuery(''));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(false);
    expect(result.current.expandedSpecialties.has(`${ELODIE}/${DOMAIN}`)).toBe(true);

    // An episode name keeps the person with only that episode.
    act(() => result.current.setSearchQuery('preventief_2025'));
    const jan = result.current.filteredVaultIndex[JAN];
    expect(Object.keys(jan.specialties[DOMAIN].episodes ?? {})).toEqual(['Preventief_2025-11-11']);
    expect(result.current.filteredVaultIndex[ELODIE]).toBeUndefined();
  });

  it('a person closed during a search opens again at the next keystroke; Collapse all closes the found ones', () => {
    const { result } = renderHook(() => useSidebarTree(index));
    act(() => result.current.setSearchQuery('e'));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    act(() => result.current.togglePerson(ELODIE));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(false);
    expect(result.current.expandedSpecialties.has(`${ELODIE}/${DOMAIN}`)).toBe(true);
    act(() => result.current.setSearchQuery('el'));
    expect(result.current.expandedPersons.has(ELODIE)).toBe(true);
    expect(anyOpen(result.current.expandedPersons)).toBe(true);
    act(() => result.current.collapseAll());
    expect(result.current.expandedPersons.size).toBe(0);
    expect(anyOpen(result.current.expandedPersons)).toBe(false);
    // A search that finds nobody opens nothing.
    act(() => result.current.setSearchQuery('nobody at all'));
    expect(anyOpen(result.current.expandedPersons)).toBe(false);
    expect(result.current.expandedSpecialties.has(`${ELODIE}/${DOMAIN}`)).toBe(false);
  });
});
