import { useCallback, useEffect, useRef, useState } from 'react';
import {
  deleteVaultFile,
  getCachedVaultPersons,
  getEpisodeReportsMetadata,
  getLatestConsultationContext,
  getPersonIndex,
  getReportContent,
  getVaultPersons,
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
  writeStoredJson,
} from '../foundation';
import { useBackendEvent } from './useBackendEvent';
import { useLatest } from './useLatest';
import { afterStart, takeSettled } from '../shell';
import { vaultPathArg } from '../foundation/vaultPathArg';
import { keepUnchanged } from '../foundation/vaultSearch';
import { hasNoEntries } from '../foundation/emptyIndex';
import { serialRefresh } from '../foundation/serialRefresh';

// The index of the vault that the sidebar shows (the sidebar keeps its search and open nodes
// itself), and opening, deleting and renaming reports. Reloaded whenever the back end reports a
// changed report; a reload keeps the entries that did not change, so what the page made for them
// stays good, and one that changed nothing renders nothing.
//
// A large vault holds hundreds of thousands of file names, so the index is read without them:
// every person with its records, domains and episodes, each episode with the number of its
// items. The whole entries (with the file names) are read for the persons the tree shows open
// (`showPersons`), a few hundred at most are kept, and they are read again with every reload.
//
// At start (and for each new vault path) the persons index of the vault's last read, kept by the
// back end on this machine, is shown until the fresh read answers; the fresh answer replaces it
// whole (a person gone is dropped, a new one appears, the unchanged keep their entries). The
// cached rows are only shown: whole entries are always read fresh, and an empty cache shows
// nothing (the sidebar says "Loading…" until the vault has been read). They hold what a row shows
// before it is opened, not a person's cases, record text or domains: an open person is drawn from
// its whole entry.

export interface CurrentReport {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  status: ReportStatus | null;
}

export interface UseVaultIndexResult {
  // The index of the current vault (nothing while none of it is shown: never another vault's).
  vaultIndex: VaultIndex;
  // Whether the index of the current vault is shown: its cached rows or a read of it (one that
  // failed too).
  indexLoaded: boolean;
  // Whether the index shown is a fresh read of the current vault (not its cached rows).
  indexFresh: boolean;
  // Why the latest read of the current vault failed (the failure's text); null when it did
  // not. What is shown meanwhile is not current: the cached rows or an earlier read.
  indexError: string | null;
  // The whole entries, file names included, of the persons asked for with showPersons.
  personEntries: VaultIndex;
  // Asks for the whole entries of these persons (those already held or asked for are skipped).
  showPersons: (persons: readonly string[]) => void;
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

// Whole person entries kept at most: the open persons of a tree in view are far fewer.
const KEPT_ENTRIES = 256;
const NO_ENTRIES: VaultIndex = {};

// What the first render shows of the vault at `path`: the fresh read or the cached rows whose
// early answers are in by then, or nothing yet.
interface StartRead {
  path: string;
  index: VaultIndex;
  fresh: boolean;
  shown: boolean;
}

function startRead(path: string): StartRead {
  const args = { vaultPath: vaultPathArg(path) };
  const fresh = takeSettled('get_vault_persons', args);
  if (fresh !== undefined) return { path, index: fresh.value as VaultIndex, fresh: true, shown: true };
  const cached = takeSettled('get_cached_vault_persons', args)?.value as VaultIndex | null | undefined;
  if (cached && !hasNoEntries(cached)) return { path, index: cached, fresh: false, shown: true };
  return { path, index: {}, fresh: false, shown: false };
}

// Keeps the number of persons of the vault's fresh read for the next start.
function rememberRead(path: string, index: VaultIndex): void {
  writeStoredJson(storageKeys.VAULT_LAST_READ, { path, persons: Object.keys(index).length });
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
  // The start's answers, taken once; the effects below skip the reads they stand for, once.
  const [start] = useState(() => startRead(vaultPath));
  const startTaken = useRef({ cache: false, refresh: false });
  const [vaultIndex, setVaultIndex] = useState<VaultIndex>(start.index);
  const [loadedFor, setLoadedFor] = useState<string | null>(start.fresh ? vaultPath : null);
  const [shownFor, setShownFor] = useState<string | null>(start.shown ? vaultPath : null);
  const [failed, setFailed] = useState<{ path: string; message: string } | null>(null);
  const [entries, setEntries] = useState<{ path: string; persons: VaultIndex }>(() => ({
    path: vaultPath,
    persons: NO_ENTRIES,
  }));
  const [showVault, setShowVault] = useState(initialShowVault);
  const [currentReport, setCurrentReport] = useState<CurrentReport | null>(null);

  const whereRef = useLatest({ vaultPath, onError, primarySpecialty });
  // The vault path the index held belongs to (set with it, ahead of the render).
  const indexFor = useRef<string | null>(start.shown ? vaultPath : null);
  const currentRef = useLatest(currentReport);
  // The vault path whose fresh index has arrived: a cached one arriving later is not shown.
  const freshFor = useRef<string | null>(start.fresh ? vaultPath : null);
  // The persons whose whole entries are held or being read, oldest first, for the vault path
  // they belong to.
  const held = useRef({ path: vaultPath, persons: new Set<string>() });
  const heldFor = useCallback((path: string) => {
    if (held.current.path !== path) held.current = { path, persons: new Set() };
    return held.current.persons;
  }, []);

  // Reads the whole entries of `persons` and puts them in, each changed one alone; a person
  // gone from the vault is dropped.
  const readEntries = useCallback(
    async (persons: readonly string[]) => {
      const path = whereRef.current.vaultPath;
      const answers = await Promise.all(
        persons.map((patient) =>
          getPersonIndex({ patient, vaultPath: vaultPathArg(path) }).then(
            (entry) => [patient, entry] as const,
            () => [patient, undefined] as const,
          ),
        ),
      );
      if (whereRef.current.vaultPath !== path) return;
      setEntries((was) => {
        const before = was.path === path ? was.persons : NO_ENTRIES;
        const next: VaultIndex = {};
        const kept = heldFor(path);
        for (const name of kept) if (Object.hasOwn(before, name)) next[name] = before[name];
        for (const [name, entry] of answers) {
          // A person gone from the vault is dropped; one whose read failed is read again when
          // the tree next shows it.
          if (entry === null || entry === undefined) {
            kept.delete(name);
            if (entry === null) delete next[name];
          } else if (kept.has(name)) next[name] = entry;
        }
        const persons = keepUnchanged(before, next);
        return persons === was.persons ? was : { path, persons };
      });
    },
    [heldFor, whereRef],
  );

  const showPersons = useCallback(
    (persons: readonly string[]) => {
      const kept = heldFor(whereRef.current.vaultPath);
      const wanted = persons.filter((p) => !kept.has(p));
      if (wanted.length === 0) return;
      for (const p of wanted) kept.add(p);
      // The oldest go first; the persons just asked for stay.
      for (const p of kept) {
        if (kept.size <= KEPT_ENTRIES) break;
        if (!wanted.includes(p)) kept.delete(p);
      }
      void readEntries(wanted);
    },
    [heldFor, readEntries, whereRef],
  );

  // The read of the cached index of a vault path not yet read: the fresh read waits for it, so
  // that the cached rows are not slowed by the walk of the whole vault.
  const cacheRead = useRef<{ path: string; done: Promise<boolean> } | null>(null);

  // One read of the whole vault at a time, however many events and saves ask for it meanwhile.
  const readVault = useCallback(async () => {
    const path = whereRef.current.vaultPath;
    const pending = cacheRead.current;
    if (pending !== null && pending.path === path) {
      // Cached rows shown at start: the walk of the whole vault and its long answer wait until
      // the start is over, so that a first click on those rows is answered at once.
      if (await pending.done) await afterStart();
    }
    if (whereRef.current.vaultPath !== path) return;
    try {
      performance.mark('vault-index-asked');
      const loaded = await getVaultPersons({ vaultPath: vaultPathArg(path) });
      performance.mark('vault-index-received');
      if (whereRef.current.vaultPath !== path) return;
      freshFor.current = path;
      indexFor.current = path;
      setVaultIndex((before) => keepUnchanged(before, loaded));
      rememberRead(path, loaded);
      setLoadedFor(path);
      setShownFor(path);
      setFailed(null);
      const persons = [...heldFor(path)].filter((p) => Object.hasOwn(loaded, p));
      if (persons.length > 0) await readEntries(persons);
    } catch (e) {
      logger.error('Failed to fetch vault index:', e);
      whereRef.current.onError(`Vuvod Error: ${errorText(e)}`);
      if (whereRef.current.vaultPath === path) {
        // What is shown stays (the cached rows, or an earlier read), marked as not current; a
        // cached answer arriving later is not shown in its place.
        freshFor.current = path;
        if (indexFor.current !== path) {
          indexFor.current = path;
          setVaultIndex(NO_ENTRIES);
        }
        setShownFor(path);
        setFailed({ path, message: errorText(e) });
      }
    }
  }, [heldFor, readEntries, whereRef]);
  const readVaultRef = useLatest(readVault);
  const serialRead = useRef<(() => Promise<void>) | null>(null);
  const refreshVault = useCallback(() => {
    serialRead.current ??= serialRefresh(() => readVaultRef.current());
    return serialRead.current();
  }, [readVaultRef]);

  // The cached index of a vault not yet read, shown while it is read; a missing, unreadable or
  // empty cache shows nothing.
  useEffect(() => {
    if (freshFor.current === vaultPath) return;
    if (start.path === vaultPath && start.shown && !startTaken.current.cache) {
      // The first render showed the cached rows.
      startTaken.current.cache = true;
      cacheRead.current = { path: vaultPath, done: Promise.resolve(true) };
      return;
    }
    let live = true;
    performance.mark('vault-cache-asked');
    const done = getCachedVaultPersons({ vaultPath: vaultPathArg(vaultPath) }).then(
      (cached) => {
        performance.mark('vault-cache-received');
        if (!live || cached === null || freshFor.current === vaultPath || hasNoEntries(cached)) return false;
        indexFor.current = vaultPath;
        setVaultIndex((before) => keepUnchanged(before, cached));
        setShownFor(vaultPath);
        return true;
      },
      () => false,
    );
    cacheRead.current = { path: vaultPath, done };
    return () => {
      live = false;
    };
  }, [vaultPath, start]);

  useEffect(() => {
    if (start.path === vaultPath && start.fresh && !startTaken.current.refresh) {
      // The first render showed the fresh read: the next reload is the first one asked for.
      startTaken.current.refresh = true;
      rememberRead(vaultPath, start.index);
      return;
    }
    void refreshVault();
  }, [vaultPath, onError, refreshVault, start]);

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
      // The report's status is read from the front matters of its own episode, asked for with
      // its text so that a long report's transfer does not wait for the other answer: the list of
      // reports in progress is a walk of the whole vault, and a click never waits for one.
      const running = getEpisodeReportsMetadata({ patient, episode, specialty: domain, vaultPath: vault }).then(
        (list) => list.find((r) => r.filename === filename)?.status ?? null,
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
    vaultIndex: shownFor === vaultPath ? vaultIndex : NO_ENTRIES,
    indexLoaded: shownFor === vaultPath,
    indexFresh: loadedFor === vaultPath,
    indexError: failed !== null && failed.path === vaultPath ? failed.message : null,
    personEntries: entries.path === vaultPath ? entries.persons : NO_ENTRIES,
    showPersons,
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
