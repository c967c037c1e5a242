import { useState } from 'react';
import type { TrackingEntry } from '../commands';
import { errorText } from '../foundation/errors';
import type { JournalNotify, JournalTracking } from './journalTypes';

export interface EntryRemoval {
  // The entry being deleted, while its deletion runs.
  busyId: string | null;
  remove: (entry: TrackingEntry) => Promise<void>;
}

// Deleting one journal entry from a list: the row is marked busy while it runs, and a failure
// is reported through the notice.
export function useEntryRemoval(tracking: JournalTracking, onNotify: JournalNotify): EntryRemoval {
  const [busyId, setBusyId] = useState<string | null>(null);
  const remove = async (entry: TrackingEntry) => {
    setBusyId(entry.id);
    try {
      await tracking.deleteEntry(entry.id);
    } catch (e) {
      onNotify(errorText(e), 'error');
    } finally {
      setBusyId(null);
    }
  };
  return { busyId, remove };
}
