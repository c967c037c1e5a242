import { useCallback, useEffect, useRef, useState } from 'react';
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

export interface UseTrackingJournalResult {
  entries: TrackingEntry[];
  medications: Medication[];
  medicationsConfirmedAt: string | null;
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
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
  const [entries, setEntries] = useState<TrackingEntry[]>([]);
  const [medications, setMedicationsState] = useState<Medication[]>([]);
  const [medicationsConfirmedAt, setConfirmedAt] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const where = useRef({ vaultPath, target });
  where.current = { vaultPath, target };
  const request = useRef(0);

  const keys = useCallback(() => {
    const t = where.current.target;
    return {
      patient: t?.patient ?? '',
      specialty: t?.specialty ?? '',
      episode: t?.episode ?? '',
      vaultPath: vaultPathArg(where.current.vaultPath),
    };
  }, []);

  const apply = useCallback((file: TrackingFile) => {
    setEntries(file.entries);
    setMedicationsState(file.medications);
    setConfirmedAt(file.medicationsConfirmedAt);
  }, []);

  const reload = useCallback(async () => {
    const mine = ++request.current;
    setEntries([]);
    setMedicationsState([]);
    setConfirmedAt(null);
    if (!where.current.target) {
      setLoading(false);
      return;
    }
    setLoading(true);
    setError(null);
    try {
      const file = await getTrackingData(keys());
      if (mine !== request.current) return;
      apply(file);
    } catch (e) {
      if (mine !== request.current) return;
      logger.error('Failed to load tracking data:', e);
      setError(`Failed to load tracking data: ${errorText(e)}`);
    } finally {
      if (mine === request.current) setLoading(false);
    }
  }, [apply, keys]);

  const patient = target?.patient;
  const specialty = target?.specialty;
  const episode = target?.episode;
  useEffect(() => {
    if (active) void reload();
  }, [active, vaultPath, patient, specialty, episode, reload]);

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
    [keys],
  );

  const updateEntry = useCallback(
    async (id: string, changes: TrackingEntryChanges) => {
      const stored = await updateTrackingEntry({ ...keys(), entryId: id, ...changes });
      setEntries((list) => list.map((e) => (e.id === stored.id ? stored : e)));
      return stored;
    },
    [keys],
  );

  const deleteEntry = useCallback(
    async (id: string) => {
      await deleteTrackingEntry({ ...keys(), entryId: id });
      setEntries((list) => list.filter((e) => e.id !== id));
    },
    [keys],
  );

  const setMedications = useCallback(
    async (list: Medication[], confirmedAt: string) => {
      const file = await setMedicationList({ ...keys(), medications: list, confirmedAt });
      apply(file);
      return file;
    },
    [apply, keys],
  );

  return {
    entries,
    medications,
    medicationsConfirmedAt,
    loading,
    error,
    reload,
    addEntry,
    updateEntry,
    deleteEntry,
    setMedications,
  };
}
