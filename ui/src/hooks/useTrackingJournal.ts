import { useCallback } from 'react';
import { useCommandAnswer } from './useCommandAnswer';
import { useLatest } from './useLatest';
import {
  addTrackingEntry,
  deleteTrackingEntry,
  getTrackingData,
  setMedicationList,
  updateTrackingEntry,
  type JsonValue,
  type Medication,
  type TrackingEntry,
  type TrackingFile,
} from '../commands';
import { errorText, logger } from '../foundation';
import { vaultPathArg } from '../foundation/vaultPathArg';

export interface JournalTarget {
  patient: string;
  specialty: string;
  episode: string;
}

export interface NewTrackingEntry {
  date: string;
  time?: string | null;
  kind: string;
  title: string;
  detail?: string | null;
  reportPath?: string | null;
  data?: JsonValue | null;
}

export interface TrackingEntryChanges {
  date?: string | null;
  time?: string | null;
  title?: string | null;
  detail?: string | null;
  reportPath?: string | null;
  attachments?: string[] | null;
  data?: JsonValue | null;
}

const noEntries: TrackingEntry[] = [];
const noMedications: Medication[] = [];

export interface UseTrackingJournalResult {
  entries: TrackingEntry[];
  medications: Medication[];
  medicationsConfirmedAt: string | null;
  loading: boolean;
  error: string | null;
  reload: () => void;
  addEntry: (entry: NewTrackingEntry) => Promise<TrackingEntry>;
  updateEntry: (id: string, changes: TrackingEntryChanges) => Promise<TrackingEntry>;
  deleteEntry: (id: string) => Promise<void>;
  setMedications: (medications: Medication[], confirmedAt: string) => Promise<TrackingFile>;
}

// The health journal of one episode. Only the answer of the latest load is applied, so a quick
// change of episode never shows the entries of the one before.
export function useTrackingJournal(
  vaultPath: string,
  target: JournalTarget | null | undefined,
  active: boolean,
): UseTrackingJournalResult {
  const whereRef = useLatest({ vaultPath, target });
  const keys = useCallback(() => {
    const t = whereRef.current.target;
    return {
      patient: t?.patient ?? '',
      specialty: t?.specialty ?? '',
      episode: t?.episode ?? '',
      vaultPath: vaultPathArg(whereRef.current.vaultPath),
    };
  }, [whereRef]);

  // Read while active, again whenever the vault or the target changes.
  const key = active && target ? [vaultPath, target.patient, target.specialty, target.episode].join('\u0000') : null;
  const journal = useCommandAnswer(key, () =>
    getTrackingData(keys()).catch((e: unknown) => {
      logger.error('Failed to load tracking data:', e);
      throw e;
    }),
  );
  const { update } = journal;
  const setEntries = useCallback(
    (change: (list: TrackingEntry[]) => TrackingEntry[]) => update((f) => ({ ...f, entries: change(f.entries) })),
    [update],
  );

  const addEntry = useCallback(
    async (entry: NewTrackingEntry) => {
      const stored = await addTrackingEntry({
        ...keys(),
        date: entry.date,
        time: entry.time ?? null,
        kind: entry.kind,
        title: entry.title,
        detail: entry.detail ?? null,
        reportPath: entry.reportPath ?? null,
        data: entry.data ?? null,
      });
      setEntries((list) => [...list, stored]);
      return stored;
    },
    [keys, setEntries],
  );

  const updateEntry = useCallback(
    async (id: string, changes: TrackingEntryChanges) => {
      const stored = await updateTrackingEntry({ ...keys(), entryId: id, ...changes });
      setEntries((list) => list.map((e) => (e.id === stored.id ? stored : e)));
      return stored;
    },
    [keys, setEntries],
  );

  const deleteEntry = useCallback(
    async (id: string) => {
      await deleteTrackingEntry({ ...keys(), entryId: id });
      setEntries((list) => list.filter((e) => e.id !== id));
    },
    [keys, setEntries],
  );

  const setMedications = useCallback(
    async (list: Medication[], confirmedAt: string) => {
      const file = await setMedicationList({ ...keys(), medications: list, confirmedAt });
      update(() => file);
      return file;
    },
    [update, keys],
  );

  return {
    entries: journal.value?.entries ?? noEntries,
    medications: journal.value?.medications ?? noMedications,
    medicationsConfirmedAt: journal.value?.medicationsConfirmedAt ?? null,
    loading: journal.loading,
    error:
      journal.error === undefined || journal.loading
        ? null
        : `Failed to load tracking data: ${errorText(journal.error)}`,
    reload: journal.reload,
    addEntry,
    updateEntry,
    deleteEntry,
    setMedications,
  };
}
