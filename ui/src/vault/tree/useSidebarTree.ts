import { useCallback, useEffect, useMemo, useState } from 'react';
import type { VaultIndex } from '../../commands';
import { personsOpenedBySearch, specialtiesOpenedBySearch, type KeySet } from '../../foundation/searchExpansion';
import { filterVaultIndex, prepareVaultSearch } from '../../foundation/vaultSearch';

// The sidebar's own state: the search text, the index it narrows, and the open nodes. It lives in
// the sidebar so a keystroke renders the sidebar alone. The list follows the box in the same
// render: the search texts are prepared ahead and the list makes only the rows in view, so one
// render and one painted frame per keystroke is quicker than a deferred list render (measured on
// a 10,000-person vault).

export interface SidebarTree {
  // What the box shows.
  searchQuery: string;
  // The text the list shows the rows of (the same as searchQuery: the list is not deferred).
  shownQuery: string;
  filteredVaultIndex: VaultIndex;
  expandedPersons: KeySet;
  expandedSpecialties: KeySet;
  expandedEpisodes: Set<string>;
  expandedCases: Set<string>;
  setSearchQuery: (query: string) => void;
  togglePerson: (key: string) => void;
  toggleSpecialty: (key: string) => void;
  toggleEpisode: (key: string) => void;
  toggleCase: (key: string) => void;
  collapseAll: () => void;
}

function toggled(set: Set<string>, key: string): Set<string> {
  const next = new Set(set);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  return next;
}

// The open persons and domains, which the search opens while it is active.
interface OpenState {
  // Opened by the user, outside any search.
  persons: Set<string>;
  specialties: Set<string>;
  // Whether the search opens what it finds (Collapse all stops it until the next keystroke).
  auto: boolean;
  // Nodes the user toggled since the last keystroke of an active search.
  flippedPersons: Set<string>;
  flippedSpecialties: Set<string>;
}

// The toggles of a fresh search: one shared empty set, so every keystroke keeps the same rule.
const NO_TOGGLES: Set<string> = new Set();

interface SearchState extends OpenState {
  query: string;
}

function opensFound(s: SearchState): boolean {
  return s.auto && s.query.trim() !== '';
}

// `prepare`: whether the index's search texts are prepared ahead of a keystroke.
export function useSidebarTree(vaultIndex: VaultIndex, prepare = true): SidebarTree {
  const [search, setSearch] = useState<SearchState>(() => ({
    query: '',
    persons: new Set(),
    specialties: new Set(),
    auto: true,
    flippedPersons: NO_TOGGLES,
    flippedSpecialties: NO_TOGGLES,
  }));
  const [expandedEpisodes, setExpandedEpisodes] = useState<Set<string>>(() => new Set());
  const [expandedCases, setExpandedCases] = useState<Set<string>>(() => new Set());

  // The state the list shows: its text and its open nodes always belong together.
  const shown = search;

  // The search texts of the index are folded, and the single letters looked for, in small
  // slices while the page is idle, so the first keystroke finds them ready.
  useEffect(() => {
    if (!prepare) return;
    let timer: ReturnType<typeof setTimeout>;
    const step = () => {
      if (!prepareVaultSearch(vaultIndex, 8)) timer = setTimeout(step, 0);
    };
    timer = setTimeout(step, 50);
    return () => clearTimeout(timer);
  }, [vaultIndex, prepare]);

  const filteredVaultIndex = useMemo(() => filterVaultIndex(vaultIndex, shown.query), [vaultIndex, shown.query]);

  // While a search is active the persons and domains it found are open; the user's own open
  // nodes are kept apart, so clearing the search closes exactly what the search opened.
  const searching = opensFound(shown);
  const expandedPersons = useMemo<KeySet>(
    () => (searching ? personsOpenedBySearch(filteredVaultIndex, shown.persons, shown.flippedPersons) : shown.persons),
    [searching, filteredVaultIndex, shown.persons, shown.flippedPersons],
  );
  const expandedSpecialties = useMemo<KeySet>(
    () =>
      searching
        ? specialtiesOpenedBySearch(filteredVaultIndex, shown.specialties, shown.flippedSpecialties)
        : shown.specialties,
    [searching, filteredVaultIndex, shown.specialties, shown.flippedSpecialties],
  );

  const setSearchQuery = useCallback(
    (query: string) =>
      setSearch((s) =>
        s.query === query ? s : { ...s, query, auto: true, flippedPersons: NO_TOGGLES, flippedSpecialties: NO_TOGGLES },
      ),
    [],
  );
  const togglePerson = useCallback(
    (key: string) =>
      setSearch((s) =>
        opensFound(s)
          ? { ...s, flippedPersons: toggled(s.flippedPersons, key) }
          : { ...s, persons: toggled(s.persons, key) },
      ),
    [],
  );
  const toggleSpecialty = useCallback(
    (key: string) =>
      setSearch((s) =>
        opensFound(s)
          ? { ...s, flippedSpecialties: toggled(s.flippedSpecialties, key) }
          : { ...s, specialties: toggled(s.specialties, key) },
      ),
    [],
  );
  const toggleEpisode = useCallback((key: string) => setExpandedEpisodes((s) => toggled(s, key)), []);
  const toggleCase = useCallback((key: string) => setExpandedCases((s) => toggled(s, key)), []);
  const collapseAll = useCallback(() => {
    setSearch((s) => ({
      ...s,
      persons: new Set(),
      specialties: new Set(),
      auto: false,
      flippedPersons: NO_TOGGLES,
      flippedSpecialties: NO_TOGGLES,
    }));
    setExpandedEpisodes(new Set());
    setExpandedCases(new Set());
  }, []);

  return {
    searchQuery: search.query,
    shownQuery: shown.query,
    filteredVaultIndex,
    expandedPersons,
    expandedSpecialties,
    expandedEpisodes,
    expandedCases,
    setSearchQuery,
    togglePerson,
    toggleSpecialty,
    toggleEpisode,
    toggleCase,
    collapseAll,
  };
}
