// What the journal's views take from the tracking-journal hook, and the shapes they share.
import type { JsonValue, Medication, TrackingEntry } from '../commands';

export type JournalNotifyKind = 'success' | 'info' | 'warning' | 'error';
export type JournalNotify = (message: string, kind: JournalNotifyKind) => void;

export interface JournalTarget {
  patient: string;
  specialty: string;
  episode: string;
}

export interface PendingAttachment {
  entryId: string;
  paths: string[];
}

export interface NewJournalEntry {
  date: string;
  time?: string | null;
  kind: string;
  title: string;
  detail?: string | null;
  reportPath?: string | null;
  data?: JsonValue | null;
}

export interface JournalEntryChanges {
  date?: string;
  time?: string;
  title?: string;
  detail?: string;
  reportPath?: string;
  attachments?: string[];
  data?: JsonValue;
}

// The values and operations of the episode's journal that the views use.
export interface JournalTracking {
  entries: TrackingEntry[];
  medications: Medication[];
  medicationsConfirmedAt: string | null;
  loading: boolean;
  error: string | null;
  addEntry(entry: NewJournalEntry): Promise<unknown>;
  updateEntry(id: string, changes: JournalEntryChanges): Promise<unknown>;
  deleteEntry(id: string): Promise<unknown>;
  setMedications(medications: Medication[], confirmedAt: string): Promise<unknown>;
}

export interface JournalPanelProps {
  entries: TrackingEntry[];
  tracking: JournalTracking;
  today: string;
  onNotify: JournalNotify;
}
