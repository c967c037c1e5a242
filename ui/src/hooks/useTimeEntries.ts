import { useCallback, useEffect, useRef, useState } from 'react';
import { addTimeEntry, deleteTimeEntry, getTimeEntries, type TimeEntry, type TimeScope } from '../commands';
import {
  errorText,
  logger,
} from '../foundation';
import { vaultPathArg } from './vaultPathArg';

export interface NewTimeEntry {
  date: string;
  minutes: number;
  scope: TimeScope | string;
  companyName?: string | null;
  personName?: string | null;
  note?: string | null;
}

export interface UseTimeEntriesResult {
  entries: TimeEntry[];
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
  addEntry: (entry: NewTimeEntry) => Promise<TimeEntry>;
  deleteEntry: (id: string) => Promise<void>;
}

// The time log; loaded whenever its dialog opens. Changes pass their failures to the caller.
export function useTimeEntries(vaultPath: string, active: boolean): UseTimeEntriesResult {
  const [entries, setEntries] = useState<TimeEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const path = useRef(vaultPath);
  path.current = vaultPath;

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setEntries(await getTimeEntries({ vaultPath: vaultPathArg(path.current) }));
    } catch (e) {
      logger.error('Failed to load time entries:', e);
      setError(`Failed to load time entries: ${errorText(e)}`);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (active) void reload();
  }, [active, vaultPath, reload]);

  const addEntry = useCallback(async (entry: NewTimeEntry) => {
    const stored = await addTimeEntry({
      date: entry.date,
      minutes: entry.minutes,
      scope: entry.scope,
      companyName: entry.companyName ?? null,
      personName: entry.personName ?? null,
      note: entry.note ?? '',
      vaultPath: vaultPathArg(path.current),
    });
    setEntries((list) => [...list, stored]);
    return stored;
  }, []);

  const deleteEntry = useCallback(async (id: string) => {
    await deleteTimeEntry({ entryId: id, vaultPath: vaultPathArg(path.current) });
    setEntries((list) => list.filter((e) => e.id !== id));
  }, []);

  return { entries, loading, error, reload, addEntry, deleteEntry };
}
