import { useCallback } from 'react';
import { addTimeEntry, deleteTimeEntry, getTimeEntries, type TimeEntry, type TimeScope } from '../commands';
import { useVaultList } from './useVaultList';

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
  reload: () => void;
  addEntry: (entry: NewTimeEntry) => Promise<TimeEntry>;
  deleteEntry: (id: string) => Promise<void>;
}

// The time log; loaded whenever its dialog opens. Changes pass their failures to the caller.
export function useTimeEntries(vaultPath: string, active: boolean): UseTimeEntriesResult {
  const { items, update, loading, error, reload, vaultArg } = useVaultList(
    (path) => getTimeEntries({ vaultPath: path }),
    'time entries',
    vaultPath,
    active,
  );

  const addEntry = useCallback(
    async (entry: NewTimeEntry) => {
      const stored = await addTimeEntry({
        date: entry.date,
        minutes: entry.minutes,
        scope: entry.scope,
        companyName: entry.companyName ?? null,
        personName: entry.personName ?? null,
        note: entry.note ?? '',
        vaultPath: vaultArg(),
      });
      update((list) => [...list, stored]);
      return stored;
    },
    [update, vaultArg],
  );

  const deleteEntry = useCallback(
    async (id: string) => {
      await deleteTimeEntry({ entryId: id, vaultPath: vaultArg() });
      update((list) => list.filter((e) => e.id !== id));
    },
    [update, vaultArg],
  );

  return { entries: items, loading, error, reload, addEntry, deleteEntry };
}
