import { useCallback } from 'react';
import {
  addTimeEntry,
  deleteTimeEntry,
  getTimeEntries,
  getTimeEntriesBytes,
  type TimeEntry,
  type TimeScope,
} from '../commands';
import { readAnswerBytes, readListParts, type ListPart } from '../foundation/answerBytes';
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

// Starts the worker that reads the answer's bytes; none where the page has no workers (tests).
function startWorker(): Worker | null {
  if (typeof Worker !== 'function') return null;
  return new Worker(new URL('../foundation/timeEntries.worker.ts', import.meta.url), { type: 'module' });
}

const readEntries = (text: string, _end: object, send: (part: ListPart) => void) =>
  readListParts(text, 'time entries', send);

// The whole time log of a vault: a log of years runs to thousands of entries, so where the
// answer comes as bytes it is parsed off the page's thread and taken in a part at a time. The
// bytes are asked for at once and handed to the worker as they come, rather than fetched by the
// worker once it has started: the log's answer is a megabyte or so, whose pieces cost the page's
// thread little, and the back end reads it while the worker starts.
function loadEntries(vaultPath: string | null): Promise<TimeEntry[]> {
  const args = { vaultPath };
  const bytes = getTimeEntriesBytes(args);
  if (bytes === undefined) return getTimeEntries(args);
  const source = { bytes };
  return new Promise((resolve, reject) => {
    const entries: TimeEntry[] = [];
    readAnswerBytes<object, ListPart>(source, {}, readEntries, startWorker, (part) => {
      if (part.kind === 'failed') return reject(part.error);
      if (part.kind !== 'items') return;
      for (const e of part.items) entries.push(e as TimeEntry);
      if (part.last) resolve(entries);
    });
  });
}

// The time log; loaded whenever its dialog opens. Changes pass their failures to the caller.
export function useTimeEntries(vaultPath: string, active: boolean): UseTimeEntriesResult {
  const { items, update, loading, error, reload, vaultArg } = useVaultList(
    loadEntries,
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
