// Medication changes and the current list: drug names in their normal form, the latest change
// of each drug, the disagreements between list and changes, and the panel's texts.
import { daysBetween } from './journalDates';

export type MedicationAction = 'started' | 'stopped' | 'changed';

export const medicationActions: readonly MedicationAction[] = ['started', 'stopped', 'changed'];

export interface MedicationChange {
  action: MedicationAction;
  drug: string;
  dose: string;
}

export function readMedicationChange(data: unknown): MedicationChange {
  const d = data !== null && typeof data === 'object' && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  const action = d.action === 'stopped' || d.action === 'changed' ? d.action : 'started';
  return {
    action,
    drug: typeof d.drug === 'string' ? d.drug : '',
    dose: typeof d.dose === 'string' ? d.dose : '',
  };
}

export function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function drugKey(name: string): string {
  return name.trim().toLowerCase().replace(/\s+/g, ' ');
}

export function changeTitle(action: MedicationAction, drug: string): string {
  return `${capitalise(action)} ${drug}`;
}

export function changeLabel(change: MedicationChange): string {
  const drug = change.drug || 'Medication';
  if (change.action === 'stopped') return `Stopped ${drug}`;
  if (change.action === 'changed') return `Changed ${drug}${change.dose ? ` — now ${change.dose}` : ''}`;
  return `Started ${drug}${change.dose ? ` ${change.dose}` : ''}`;
}

export function medicationSummary(data: unknown): string {
  const change = readMedicationChange(data);
  return change.action === 'started' && change.dose ? `Dose: ${change.dose}` : '';
}

interface DatedEntry {
  date: string;
  createdAt: number;
  data?: unknown;
}

export function newestFirst<T extends DatedEntry>(entries: readonly T[]): T[] {
  return [...entries].sort((a, b) => (a.date === b.date ? b.createdAt - a.createdAt : a.date < b.date ? 1 : -1));
}

export interface Disagreement {
  drug: string;
  message: string;
}

// `changes` newest first; the first change of a drug (by normal form) is its latest.
export function disagreements(changes: readonly DatedEntry[], listNames: readonly string[]): Disagreement[] {
  const latest = new Map<string, MedicationChange>();
  for (const entry of changes) {
    const change = readMedicationChange(entry.data);
    const key = drugKey(change.drug);
    if (key && !latest.has(key)) latest.set(key, change);
  }
  const onList = new Set(listNames.map(drugKey));
  const found: Disagreement[] = [];
  for (const [key, change] of latest) {
    if (change.action === 'stopped' && onList.has(key))
      found.push({ drug: change.drug, message: 'recorded as stopped, but still on the current list' });
  }
  for (const [key, change] of latest) {
    if (change.action !== 'stopped' && !onList.has(key))
      found.push({ drug: change.drug, message: `recorded as ${change.action}, but not on the current list` });
  }
  return found;
}

export interface ConfirmationText {
  text: string;
  highlight: boolean;
}

export function confirmationText(confirmedAt: string | null | undefined, today: string): ConfirmationText {
  if (!confirmedAt) return { text: 'This list has never been confirmed.', highlight: true };
  const d = daysBetween(confirmedAt, today);
  if (d === null) return { text: `Last confirmed ${confirmedAt}.`, highlight: false };
  if (d <= 0) return { text: 'Confirmed today.', highlight: false };
  if (d === 1) return { text: 'Confirmed yesterday.', highlight: false };
  if (d < 28) return { text: `Confirmed ${d} days ago.`, highlight: false };
  return {
    text: `Confirmed ${Math.round(d / 7)} weeks ago — worth checking before the next appointment.`,
    highlight: true,
  };
}
