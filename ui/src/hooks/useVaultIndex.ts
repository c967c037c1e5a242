import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  deleteVaultFile,
  getInProgressReports,
  getLatestConsultationContext,
  getReportContent,
  getVaultIndex,
  renameVaultFile,
  type ReportStatus,
  type VaultIndex,
} from '../commands';
import { DEFAULT_PRIMARY_DOMAIN, editionConfig, errorText, logger, readStoredText, storageKeys, writeStored } from '../foundation';
import { useBackendEvent } from './useBackendEvent';
import { vaultPathArg } from './vaultPathArg';
import { personsOpenedBySearch, specialtiesOpenedBySearch, type KeySet } from './searchExpansion';
import { filterVaultIndex, prepareVaultSearch } from './vaultSearch';

// The index of the vault that the sidebar shows: search, open nodes, and opening, deleting and
// renaming reports. Reloaded whenever the back end reports a changed report.

export interface CurrentReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  status: ReportStatus | null;
}

export interface UseVaultIndexResult {
  vaultIndex: VaultIndex;
  filteredVaultIndex: VaultIndex;
  searchQuery: string;
  expandedPersons: KeySet;
  expandedSpecialties: KeySet;
  expandedEpisodes: Set<string>;
  expandedCases: Set<string>;
  showVault: boolean;
  currentReport: CurrentReport | null;
  setSearchQuery: (query: string) => void;
  setShowVault: (show: boolean) => void;
  setCurrentReport: (report: CurrentReport | null) => void;
  refreshVault: () => Promise<void>;
  togglePerson: (key: string) => void;
  toggleSpecialty: (key: string) => void;
  toggleEpisode: (key: string) => void;
  toggleCase: (key: string) => void;
  collapseAll: () => void;
  loadReport: (patient: string, episode: string, filename: string, specialty?: string) => Promise<string>;
  loadLastNote: (patient: string, episode: string, specialty?: string) => Promise<string | null>;
  deleteReport: (patient: string, episode: string, filename: string, specialty?: string) => Promise<boolean>;
  renameReport: (
    patient: string,
    episode: string,
    oldFilename: string,
    newFilename: string,
    specialty?: string,
  ) => Promise<boolean>;
}

export type VaultErrorCallback = (message: string) => void;

function toggled(set: Set<string>, key: string): Set<string> {
  const next = new Set(set);
  if (next.has(key)) next.delete(key);
  else next.add(key);
  return next;
}

// The search text and the open persons and domains, which the search opens while it is active.
interface SearchState {
  query: string;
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

function opensFound(s: SearchState): boolean {
  return s.auto && s.query.trim() !== '';
}

function initialShowVault(): boolean {
  const stored = readStoredText(storageKeys.SHOW_VAULT);
  if (stored === 'true') return true;
  if (stored === 'false') return false;
  return editionConfig.vault.sidebarOpenByDefault;
}

export function useVaultIndex(
  vaultPath: string,
  onError: VaultErrorCallback,
  primarySpecialty: string = DEFAULT_PRIMARY_DOMAIN,
): UseVaultIndexResult {
  const [vaultIndex, setVaultIndex] = useState<VaultIndex>({});
  const [search, setSearch] = useState<SearchState>(() => ({
    query: '',
    persons: new Set(),
    specialties: new Set(),
    auto: true,
    flippedPersons: NO_TOGGLES,
    flippedSpecialties: NO_TOGGLES,
  }));
  const searchQuery = search.query;
  const [expandedEpisodes, setExpandedEpisodes] = useState<Set<string>>(() => new Set());
  const [expandedCases, setExpandedCases] = useState<Set<string>>(() => new Set());
  const [showVault, setShowVault] = useState(initialShowVault);
  const [currentReport, setCurrentReport] = useState<CurrentReport | null>(null);

  const where = useRef({ vaultPath, onError, primarySpecialty });
  where.current = { vaultPath, onError, primarySpecialty };
  const current = useRef(currentReport);
  current.current = currentReport;

  const refreshVault = useCallback(async () => {
    try {
      setVaultIndex(await getVaultIndex({ vaultPath: vaultPathArg(where.current.vaultPath) }));
    } catch (e) {
      logger.error('Failed to fetch vault index:', e);
      where.current.onError(`Vuvod Error: ${errorText(e)}`);
    }
  }, []);

  useEffect(() => {
    void refreshVault();
  }, [vaultPath, onError, refreshVault]);

  useBackendEvent('report-generation-updated', () => {
    void refreshVault();
  });

  useEffect(() => {
    writeStored(storageKeys.SHOW_VAULT, showVault ? 'true' : 'false');
  }, [showVault]);

  // The search texts of the index are folded in small slices while the page is idle, so the
  // first keystroke finds them ready.
  useEffect(() => {
    let next: number | null = 0;
    let timer: ReturnType<typeof setTimeout>;
    const step = () => {
      next = prepareVaultSearch(vaultIndex, next ?? 0, 8);
      if (next !== null) timer = setTimeout(step, 0);
    };
    timer = setTimeout(step, 50);
    return () => clearTimeout(timer);
  }, [vaultIndex]);

  const filteredVaultIndex = useMemo(() => filterVaultIndex(vaultIndex, searchQuery), [vaultIndex, searchQuery]);

  // While a search is active the persons and domains it found are open; the user's own open
  // nodes are kept apart, so clearing the search closes exactly what the search opened.
  const searching = opensFound(search);
  const expandedPersons = useMemo<KeySet>(
    () => (searching ? personsOpenedBySearch(filteredVaultIndex, search.persons, search.flippedPersons) : search.persons),
    [searching, filteredVaultIndex, search.persons, search.flippedPersons],
  );
  const expandedSpecialties = useMemo<KeySet>(
    () =>
      searching
        ? specialtiesOpenedBySearch(filteredVaultIndex, search.specialties, search.flippedSpecialties)
        : search.specialties,
    [searching, filteredVaultIndex, search.specialties, search.flippedSpecialties],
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
        opensFound(s) ? { ...s, flippedPersons: toggled(s.flippedPersons, key) } : { ...s, persons: toggled(s.persons, key) },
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

  const loadReport = useCallback(async (patient: string, episode: string, filename: string, specialty?: string) => {
    const { vaultPath: path, primarySpecialty: primary } = where.current;
    const domain = specialty || primary;
    const vault = vaultPathArg(path);
    const text = await getReportContent({ patient, episode, specialty: domain, filename, vaultPath: vault });
    let status: ReportStatus | null = null;
    try {
      const running = await getInProgressReports({ vaultPath: vault });
      status =
        running.find(
          (r) => r.patient === patient && r.specialty === domain && r.episode === episode && r.filename === filename,
        )?.status ?? null;
    } catch {
      status = null;
    }
    setCurrentReport({ patient, specialty: domain, episode, filename, status });
    return text;
  }, []);

  const loadLastNote = useCallback(async (patient: string, episode: string, specialty?: string) => {
    const { vaultPath: path, primarySpecialty: primary } = where.current;
    try {
      return await getLatestConsultationContext({
        patient,
        episode,
        specialty: specialty || primary,
        vaultPath: vaultPathArg(path),
      });
    } catch (e) {
      logger.error('Failed to load last note:', e);
      return null;
    }
  }, []);

  const isCurrent = (patient: string, episode: string, filename: string) => {
    const c = current.current;
    return c !== null && c.patient === patient && c.episode === episode && c.filename === filename;
  };

  const deleteReport = useCallback(
    async (patient: string, episode: string, filename: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary, onError: report } = where.current;
      try {
        await deleteVaultFile({ patient, episode, specialty: specialty || primary, filename, vaultPath: vaultPathArg(path) });
      } catch (e) {
        logger.error('Delete failed:', e);
        report(`Delete failed: ${errorText(e)}`);
        return false;
      }
      if (isCurrent(patient, episode, filename)) setCurrentReport(null);
      await refreshVault();
      return true;
    },
    [refreshVault],
  );

  const renameReport = useCallback(
    async (patient: string, episode: string, oldFilename: string, newFilename: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary, onError: report } = where.current;
      try {
        await renameVaultFile({
          patient,
          episode,
          specialty: specialty || primary,
          oldFilename,
          newFilename,
          vaultPath: vaultPathArg(path),
        });
      } catch (e) {
        logger.error('Rename failed:', e);
        report(`Rename failed: ${errorText(e)}`);
        return false;
      }
      if (isCurrent(patient, episode, oldFilename)) setCurrentReport((c) => (c ? { ...c, filename: newFilename } : c));
      await refreshVault();
      return true;
    },
    [refreshVault],
  );

  return {
    vaultIndex,
    filteredVaultIndex,
    searchQuery,
    expandedPersons,
    expandedSpecialties,
    expandedEpisodes,
    expandedCases,
    showVault,
    currentReport,
    setSearchQuery,
    setShowVault,
    setCurrentReport,
    refreshVault,
    togglePerson,
    toggleSpecialty,
    toggleEpisode,
    toggleCase,
    collapseAll,
    loadReport,
    loadLastNote,
    deleteReport,
    renameReport,
  };
}
