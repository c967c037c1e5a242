import { describe, expect, it } from 'vitest';
import type { VaultIndex } from '../../commands';
import { personsOpenedBySearch, specialtiesOpenedBySearch } from '../../foundation/searchExpansion';
import { filterVaultIndex, prepareVaultSearch } from '../../foundation/vaultSearch';
import { allRows, buildSidebarRows, visiblePersons, type BuildRowsOptions } from './sidebarRows';
import { caseKey, episodeKey, specialtyKey } from './treeKeys';

const OM = 'Occupational Medicine';
const index: VaultIndex = {
  'Anna Berg (1980-01-01)': {
    companies: ['Acme BV'],
    searchText: '',
    cases: [{ id: 'c1', label: 'Back', notes: 'Two lines\nof notes', createdAt: 0, updatedAt: 0 }],
    specialties: {
      [OM]: {
        type: 'episodes',
        episodes: {
          'Episode_2026-01-05': {
            files: ['a.md'],
            recordings: ['r.webm'],
            consultations: { Consultation_1: ['x.md'] },
          },
        },
      },
      Psychology: { type: 'episodes', episodes: { 'Episode_2025-02-02': ['old.md'] } },
    },
  },
  'Private 1': { is_private: true, companies: [], cases: [], searchText: '', specialties: {} },
  'Élodie Dûren (1990-02-02)': {
    companies: [],
    cases: [],
    searchText: '',
    specialties: { [OM]: { type: 'episodes', episodes: { 'Preventief_2025-11-11': ['p.md'] } } },
  },
};
const anna = 'Anna Berg (1980-01-01)';
// Record texts as a vault may hold them: a company name with spaces around and inside, texts
// holding the characters that separate the texts of a search.
const kees = 'Kees Smit (1975-05-05)';
const recordTexts: VaultIndex = {
  [kees]: {
    companies: ['  Bouw   Noord ', { name: 'Zorg\u0000West' }],
    cases: [],
    searchText: 'nurse\u0001 night',
    specialties: {
      Psychology: { type: 'episodes', episodes: { 'Burnout_2024-03-03': ['b.md'], 'Intake_2024-01-01': [] } },
      [OM]: { type: 'episodes', episodes: { 'Knee_2024-04-04': ['k.md'] } },
    },
  },
};

function options(
  open: { persons?: string[]; specialties?: string[]; episodes?: string[]; cases?: string[] },
  privateOpen = true,
): BuildRowsOptions {
  return {
    expanded: {
      persons: new Set(open.persons),
      specialties: new Set(open.specialties),
      episodes: new Set(open.episodes),
      cases: new Set(open.cases),
    },
    filter: 'off',
    todoCounts: {},
    referralCounts: { [anna]: 2 },
    privateOpen,
  };
}

// The options of a list narrowed by a search: the persons and domains it found are open.
function searchOptions(found: VaultIndex, extra: Partial<BuildRowsOptions>): BuildRowsOptions {
  const none = new Set<string>();
  return {
    ...options({}),
    ...extra,
    expanded: {
      persons: personsOpenedBySearch(found, none, none),
      specialties: specialtiesOpenedBySearch(found, none, none),
      episodes: none,
      cases: none,
    },
  };
}

describe('the rows of the People tab', () => {
  it.each([
    ['all closed', options({}), ['private-header', 'person', 'person', 'person']],
    ['private group closed', options({}, false), ['private-header', 'person', 'person']],
    [
      'a person opened to its reports, with case notes',
      options({
        persons: [anna],
        specialties: [specialtyKey(anna, OM)],
        episodes: [episodeKey(anna, OM, 'Episode_2026-01-05')],
        cases: [caseKey(anna, 'c1')],
      }),
      [
        'private-header',
        'person',
        'person',
        'todo',
        'referrals',
        'case',
        'case-notes',
        'gap',
        'specialty',
        'episode',
        'consultation',
        'report',
        'recording',
        'specialty',
        'person',
      ],
    ],
  ])('lists exactly the rows it counts: %s', (_, o, kinds) => {
    const list = buildSidebarRows(index, visiblePersons(index, o), o);
    expect(allRows(list).map((r) => r.kind)).toEqual(kinds);
    expect(list.length).toBe(kinds.length);
    expect(list.at(kinds.length)).toBeUndefined();
  });

  it('lists a person the search narrowed with only the domains and episodes found, its whole entry read', () => {
    const found = filterVaultIndex(index, 'episode_2025');
    const o = searchOptions(found, { wholeEntries: { [anna]: index[anna] } });
    const list = buildSidebarRows(found, visiblePersons(found, o), o);
    const rows = allRows(list).filter((r) => 'person' in r && r.person === anna);
    expect(list.length).toBe(allRows(list).length);
    expect(rows.filter((r) => r.kind === 'specialty').map((r) => ('specialty' in r ? r.specialty : ''))).toEqual([
      'Psychology',
    ]);
    expect(rows.filter((r) => r.kind === 'episode').map((r) => ('episode' in r ? r.episode : ''))).toEqual([
      'Episode_2025-02-02',
    ]);
  });

  it('draws an open person of the cached rows (no cases or domains) from its whole entry once read', () => {
    const rowsOnly: VaultIndex = { ...index, [anna]: { ...index[anna], cases: [], specialties: {} } };
    const o = options({ persons: [anna], specialties: [specialtyKey(anna, OM)] });
    const kinds = (whole?: VaultIndex) => {
      const withWhole = { ...o, wholeEntries: whole };
      const list = buildSidebarRows(rowsOnly, visiblePersons(rowsOnly, withWhole), withWhole);
      expect(list.length).toBe(allRows(list).length);
      return allRows(list)
        .filter((r) => 'person' in r && r.person === anna)
        .map((r) => r.kind);
    };
    expect(kinds()).toEqual(['person', 'todo', 'referrals']);
    expect(kinds({ [anna]: index[anna] })).toEqual([
      'person',
      'todo',
      'referrals',
      'case',
      'specialty',
      'episode',
      'specialty',
    ]);
  });
});

describe('the search of the index', () => {
  it.each([
    ['elo', ['Élodie Dûren (1990-02-02)']],
    ['DUREN', ['Élodie Dûren (1990-02-02)']],
    ['acme', [anna]],
    ['preventief_2025', ['Élodie Dûren (1990-02-02)']],
    ['psych', [anna]],
    ['2025', [anna, 'Élodie Dûren (1990-02-02)']],
    ['nobody', []],
    // Texts of two persons, or two texts of one person, never join into one match.
    ['02-02private', []],
    ['acme bvoccupational', []],
  ])('finds %s, the same typed at once or letter by letter', (query, persons) => {
    const fresh = structuredClone(index);
    const atOnce = filterVaultIndex(fresh, query);
    const typed = structuredClone(index);
    let last: VaultIndex = typed;
    for (let n = 1; n <= query.length; n++) last = filterVaultIndex(typed, query.slice(0, n));
    expect(Object.keys(atOnce)).toEqual(persons);
    expect(last).toEqual(atOnce);
  });

  it('keeps a person found by a domain with only that domain', () => {
    const found = filterVaultIndex(index, 'psych');
    expect(Object.keys(found[anna].specialties)).toEqual(['Psychology']);
  });

  it.each([
    ['bouw noord', true],
    ['zorg west', true],
    ['nurse night', true],
    ['noordzorg', false],
  ])('finds %s in record texts that hold spaces and separators: %s', (query, found) => {
    expect(Object.keys(filterVaultIndex(structuredClone(recordTexts), query))).toEqual(found ? [kees] : []);
  });

  it.each([
    ['burnout', { Psychology: ['Burnout_2024-03-03'] }],
    ['knee', { [OM]: ['Knee_2024-04-04'] }],
    ['2024-0', { Psychology: ['Burnout_2024-03-03', 'Intake_2024-01-01'], [OM]: ['Knee_2024-04-04'] }],
  ])('keeps a person found by %s in episode names with only those episodes', (query, kept) => {
    const found = filterVaultIndex(structuredClone(recordTexts), query)[kees];
    const shown = Object.fromEntries(
      Object.entries(found.specialties).map(([domain, node]) => [domain, Object.keys(node.episodes ?? {})]),
    );
    expect(shown).toEqual(kept);
  });
});

describe('the row counts kept between keystrokes', () => {
  it('counts a person again when the search toggles or its referrals change, not from a stale count', () => {
    const found = filterVaultIndex(index, 'anna');
    const base = new Set<string>();
    const noToggles = new Set<string>();
    const build = (flipped: Set<string>, referrals: number) => {
      const o: BuildRowsOptions = {
        ...options({}),
        referralCounts: { [anna]: referrals },
        expanded: {
          persons: personsOpenedBySearch(found, base, flipped),
          specialties: specialtiesOpenedBySearch(found, base, noToggles),
          episodes: new Set(),
          cases: new Set(),
        },
      };
      const list = buildSidebarRows(found, visiblePersons(found, o), o);
      expect(list.length).toBe(allRows(list).length);
      return allRows(list).map((r) => r.kind);
    };
    const open = ['person', 'todo', 'referrals', 'case', 'specialty', 'episode', 'specialty', 'episode'];
    expect(build(noToggles, 2)).toEqual(open);
    expect(build(new Set([anna]), 2)).toEqual(['person']);
    expect(build(noToggles, 0)).toEqual(open.filter((k) => k !== 'referrals'));
    expect(build(noToggles, 2)).toEqual(open);
  });
});

// A vault of many persons: every third one opened by the search with two domains, the others
// found by their name alone; some match only by an episode name.
function largeIndex(n: number): VaultIndex {
  const index: VaultIndex = {};
  for (let i = 0; i < n; i++) {
    const specialties: VaultIndex[string]['specialties'] = {
      [OM]: {
        type: 'episodes',
        episodes: { [`Episode_2024-0${(i % 9) + 1}-01${i % 5 === 0 ? ' knee' : ''}`]: ['a.md'] },
      },
    };
    if (i % 3 === 0) specialties.Psychology = { type: 'episodes', episodes: { 'Episode_2023-01-01': [] } };
    index[`${i % 7 === 0 ? 'Kees' : 'Anna'} Person ${String(i).padStart(5, '0')}`] = {
      companies: [i % 2 ? 'Acme' : 'Bolt'],
      cases: [],
      searchText: '',
      specialties,
    };
  }
  return index;
}

describe('a search in a large vault', () => {
  it.each([0, 1, 20, 60, 100, 120])(
    'finds the same persons for a first letter whose search was cut off after %i idle slices',
    (slices) => {
      const prepared = largeIndex(3000);
      for (let i = 0; i < slices; i++) prepareVaultSearch(prepared, 0);
      const fresh = largeIndex(3000);
      for (const letter of ['a', 'b', 'k', 'e']) {
        const found = filterVaultIndex(prepared, letter);
        expect(Object.keys(found)).toEqual(Object.keys(filterVaultIndex(fresh, letter)));
        expect(found).toEqual(filterVaultIndex(fresh, letter));
      }
    },
  );

  it('shows the rows in view at once, and the exact length once the rest is counted, without moving them', () => {
    const index = largeIndex(3000);
    const found = filterVaultIndex(index, 'k');
    const o = searchOptions(found, { referralCounts: {} });
    const list = buildSidebarRows(found, visiblePersons(found, o), o);
    expect(list.exact).toBe(false);
    const first = Array.from({ length: 40 }, (_, i) => list.at(i));
    expect(first.map((r) => r?.kind).slice(0, 5)).toEqual(['person', 'todo', 'specialty', 'episode', 'specialty']);
    while (!list.refine!(1));
    expect(Array.from({ length: 40 }, (_, i) => list.at(i))).toEqual(first);
    const rows = allRows(list);
    expect(list.length).toBe(rows.length);
    expect(rows.filter((r) => r.kind === 'person')).toHaveLength(Object.keys(found).length);
    expect(list.at(rows.length)).toBeUndefined();
  });
});
