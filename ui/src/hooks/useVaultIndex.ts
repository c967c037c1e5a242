import { useCallback, useEffect, useState } from 'react';
import { useLatest } from './useLatest';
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
import {
  DEFAULT_PRIMARY_DOMAIN,
  editionConfig,
  errorText,
  logger,
  readStoredText,
  storageKeys,
  writeStored,
} from '../foundation';
import { useBackendEvent } from './useBackendEvent';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { keepUnchanged } from '../foundation/vaultSearch';

// The index of the vault that the sidebar shows (the sidebar keeps its search and open nodes
// itself), and opening, deleting and renaming reports. Reloaded whenever the back end reports a
// changed report; a reload keeps the entries that did not change, so what the page made for them
// stays good, and one that changed nothing renders nothing.

export interface CurrentReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  status: ReportStatus | null;
}

export interface UseVaultIndexResult {
  vaultIndex: VaultIndex;
  showVault: boolean;
  currentReport: CurrentReport | null;
  setShowVault: (show: boolean) => void;
  setCurrentReport: (report: CurrentReport | null) => void;
  refreshVault: () => Promise<void>;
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
  const [showVault, setShowVault] = useState(initialShowVault);
  const [currentReport, setCurrentReport] = useState<CurrentReport | null>(null);

  const whereRef = useLatest({ vaultPath, onError, primarySpecialty });
  const currentRef = useLatest(currentReport);

  const refreshVault = useCallback(async () => {
    try {
      const loaded = await getVaultIndex({ vaultPath: vaultPathArg(whereRef.current.vaultPath) });
      setVaultIndex((before) => keepUnchanged(before, loaded));
    } catch (e) {
      logger.error('Failed to fetch vault index:', e);
      whereRef.current.onError(`Vuvod Error: ${errorText(e)}`);
    }
  }, [whereRef]);

  useEffect(() => {
    void refreshVault();
  }, [vaultPath, onError, refreshVault]);

  useBackendEvent('report-generation-updated', () => {
    void refreshVault();
  });

  useEffect(() => {
    writeStored(storageKeys.SHOW_VAULT, showVault ? 'true' : 'false');
  }, [showVault]);

  const loadReport = useCallback(
    async (patient: string, episode: string, filename: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary } = whereRef.current;
      const domain = specialty || primary;
      const vault = vaultPathArg(path);
      // The text and the list of running jobs are asked for together: a long report's transfer
      // does not wait for the other answer.
      const running = getInProgressReports({ vaultPath: vault }).then(
        (list) =>
          list.find(
            (r) => r.patient === patient && r.specialty === domain && r.episode === episode && r.filename === filename,
          )?.status ?? null,
        (): ReportStatus | null => null,
      );
      performance.mark('report-load');
      const text = await getReportContent({ patient, episode, specialty: domain, filename, vaultPath: vault });
      performance.mark('report-received');
      const status: ReportStatus | null = await running;
      setCurrentReport({ patient, specialty: domain, episode, filename, status });
      return text;
    },
    [whereRef],
  );

  const loadLastNote = useCallback(
    async (patient: string, episode: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary } = whereRef.current;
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
    },
    [whereRef],
  );

  const isCurrent = useCallback(
    (patient: string, episode: string, filename: string) => {
      const c = currentRef.current;
      return c !== null && c.patient === patient && c.episode === episode && c.filename === filename;
    },
    [currentRef],
  );

  const deleteReport = useCallback(
    async (patient: string, episode: string, filename: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary, onError: report } = whereRef.current;
      try {
        await deleteVaultFile({
          patient,
          episode,
          specialty: specialty || primary,
          filename,
          vaultPath: vaultPathArg(path),
        });
      } catch (e) {
        logger.error('Delete failed:', e);
        report(`Delete failed: ${errorText(e)}`);
        return false;
      }
      if (isCurrent(patient, episode, filename)) setCurrentReport(null);
      await refreshVault();
      return true;
    },
    [isCurrent, refreshVault, whereRef],
  );

  const renameReport = useCallback(
    async (patient: string, episode: string, oldFilename: string, newFilename: string, specialty?: string) => {
      const { vaultPath: path, primarySpecialty: primary, onError: report } = whereRef.current;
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
    [isCurrent, refreshVault, whereRef],
  );

  return {
    vaultIndex,
    showVault,
    currentReport,
    setShowVault,
    setCurrentReport,
    refreshVault,
    loadReport,
    loadLastNote,
    deleteReport,
    renameReport,
  };
}
