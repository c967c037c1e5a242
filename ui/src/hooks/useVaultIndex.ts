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
import { filterVaultIndex, specialtyKey } from './vaultSearch';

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
  expandedPersons: Set<string>;
  expandedSpecialties: Set<string>;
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
  const [searchQuery, setSearchQuery] = useState('');
  const [expandedPersons, setExpandedPersons] = useState<Set<string>>(() => new Set());
  const [expandedSpecialties, setExpandedSpecialties] = useState<Set<string>>(() => new Set());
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

  const filteredVaultIndex = useMemo(() => filterVaultIndex(vaultIndex, searchQuery), [vaultIndex, searchQuery]);

  // Nodes opened by the search itself, closed again when the search is cleared.
  const autoOpened = useRef({ persons: new Set<string>(), specialties: new Set<string>() });
  useEffect(() => {
    const memory = autoOpened.current;
    if (searchQuery.trim() === '') {
      if (memory.persons.size === 0 && memory.specialties.size === 0) return;
      const persons = memory.persons;
      const specialties = memory.specialties;
      autoOpened.current = { persons: new Set(), specialties: new Set() };
      setExpandedPersons((open) => new Set([...open].filter((k) => !persons.has(k))));
      setExpandedSpecialties((open) => new Set([...open].filter((k) => !specialties.has(k))));
      return;
    }
    const personKeys = Object.keys(filteredVaultIndex);
    const domainKeys = personKeys.flatMap((p) =>
      Object.keys(filteredVaultIndex[p].specialties ?? {}).map((d) => specialtyKey(p, d)),
    );
    setExpandedPersons((open) => {
      const add = personKeys.filter((k) => !open.has(k));
      if (add.length === 0) return open;
      add.forEach((k) => memory.persons.add(k));
      return new Set([...open, ...add]);
    });
    setExpandedSpecialties((open) => {
      const add = domainKeys.filter((k) => !open.has(k));
      if (add.length === 0) return open;
      add.forEach((k) => memory.specialties.add(k));
      return new Set([...open, ...add]);
    });
  }, [searchQuery, filteredVaultIndex]);

  const togglePerson = useCallback((key: string) => setExpandedPersons((s) => toggled(s, key)), []);
  const toggleSpecialty = useCallback((key: string) => setExpandedSpecialties((s) => toggled(s, key)), []);
  const toggleEpisode = useCallback((key: string) => setExpandedEpisodes((s) => toggled(s, key)), []);
  const toggleCase = useCallback((key: string) => setExpandedCases((s) => toggled(s, key)), []);
  const collapseAll = useCallback(() => {
    setExpandedPersons(new Set());
    setExpandedSpecialties(new Set());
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
