import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';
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

  const whereRef = useLatest({ vaultPath, target });
  const request = useRef(0);

  const keys = useCallback(() => {
    const t = whereRef.current.target;
    return {
      patient: t?.patient ?? '',
      specialty: t?.specialty ?? '',
      episode: t?.episode ?? '',
      vaultPath: vaultPathArg(whereRef.current.vaultPath),
    };
  }, [whereRef]);

  const apply = useCallback((file: TrackingFile) => {
    setEntries(file.entries);
    setMedicationsState(file.medications);
    setConfirmedAt(file.medicationsConfirmedAt);
  }, []);

  // Reads the file of the target of the moment; only the newest request's answer is applied.
  const fetchFile = useCallback(() => {
    const mine = ++request.current;
    if (!whereRef.current.target) return Promise.resolve();
    return getTrackingData(keys())
      .then(
        (file) => {
          if (mine === request.current) apply(file);
        },
        (e: unknown) => {
          if (mine !== request.current) return;
          logger.error('Failed to load tracking data:', e);
          setError(`Failed to load tracking data: ${errorText(e)}`);
        },
      )
      .finally(() => {
        if (mine === request.current) setLoading(false);
      });
  }, [apply, keys, whereRef]);

  const clear = (hasTarget: boolean) => {
    setEntries([]);
    setMedicationsState([]);
    setConfirmedAt(null);
    setLoading(hasTarget);
    if (hasTarget) setError(null);
  };

  const reload = useCallback(async () => {
    clear(!!whereRef.current.target);
    await fetchFile();
  }, [fetchFile, whereRef]);

  // Read while active, again whenever the vault or the target changes.
  const patient = target?.patient;
  const specialty = target?.specialty;
  const episode = target?.episode;
  useResetOn(active ? [vaultPath, patient, specialty, episode].join('\u0000') : null, (key) => {
    if (key !== null) clear(!!target);
  });
  useEffect(() => {
    if (active) void fetchFile();
  }, [active, vaultPath, patient, specialty, episode, fetchFile]);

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
