// Pure helpers of the time log: duration texts, form validity and the totals of today, this
// week and this month. Dates are local calendar dates "YYYY-MM-DD".

import { localDateKey } from '../foundation/calendarDates';

export type TimeScopeKind = 'private' | 'company' | 'person';

// The fields of a time entry that the totals and labels read.
export interface TimeEntryLike {
  id: string;
  date: string;
  minutes: number;
  scope: string;
  companyName?: string | null;
  personName?: string | null;
  note?: string;
  createdAt: number;
}

export interface DurationPreset {
  label: string;
  minutes: number;
}

export const durationPresets: readonly DurationPreset[] = [
  { label: '15 min', minutes: 15 },
  { label: '30 min', minutes: 30 },
  { label: '45 min', minutes: 45 },
  { label: '1 h', minutes: 60 },
  { label: '2 h', minutes: 120 },
];

export const recentLimit = 50;

export function formatDuration(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours} h` : `${hours} h ${rest} min`;
}

// The minutes text is read by its leading digits, as a number parser does ("90abc" is 90).
export function parseMinutesText(text: string): number | null {
  const value = Number.parseInt(text, 10);
  return Number.isInteger(value) ? value : null;
}

export function hasDateShape(text: string): boolean {
  return /^\d{4}-\d{2}-\d{2}$/.test(text);
}

export { localDateKey };

function dateFromKey(key: string): Date {
  const [y, m, d] = key.split('-').map((part) => Number(part));
  return new Date(y ?? 1970, (m ?? 1) - 1, d ?? 1);
}

export function personNamePart(folderName: string): string {
  const cut = folderName.indexOf(' (');
  return cut === -1 ? folderName : folderName.slice(0, cut);
}

export function entryLabel(entry: Pick<TimeEntryLike, 'scope' | 'companyName' | 'personName'>): string {
  if (entry.scope === 'company' && entry.companyName) return entry.companyName;
  if (entry.scope === 'person' && entry.personName) return personNamePart(entry.personName);
  return 'Just for me';
}

// "Jan Jansen" with the date of birth of the folder name "Jan Jansen (1980-02-03)" added.
export function personOptionLabel(name: string, folderName: string): string {
  const match = /\((\d{4}-\d{2}-\d{2})\)/.exec(folderName);
  return match ? `${name} (${match[1]})` : name;
}

export interface TimeFormState {
  minutesText: string;
  scope: TimeScopeKind;
  companyName: string;
  personName: string;
  date: string;
  busy: boolean;
}

export function isTimeFormValid(form: TimeFormState): boolean {
  const minutes = parseMinutesText(form.minutesText);
  if (minutes === null || minutes < 1 || minutes > 1440) return false;
  if (!hasDateShape(form.date) || form.busy) return false;
  if (form.scope === 'company' && !form.companyName) return false;
  if (form.scope === 'person' && !form.personName) return false;
  return true;
}

function sumMinutes(entries: readonly TimeEntryLike[], keep: (e: TimeEntryLike) => boolean): number {
  return entries.reduce((total, e) => (keep(e) ? total + e.minutes : total), 0);
}

export function todayTotal(entries: readonly TimeEntryLike[], today: string): number {
  return sumMinutes(entries, (e) => e.date === today);
}

// The seven dates from the Monday on or before today to the Sunday after it.
export function weekDates(today: string): string[] {
  const day = dateFromKey(today);
  const back = (day.getDay() + 6) % 7;
  const monday = new Date(day.getFullYear(), day.getMonth(), day.getDate() - back);
  return Array.from({ length: 7 }, (_, i) =>
    localDateKey(new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + i)),
  );
}

export function weekTotal(entries: readonly TimeEntryLike[], today: string): number {
  const days = new Set(weekDates(today));
  return sumMinutes(entries, (e) => days.has(e.date));
}

export interface MonthGroup {
  key: string;
  label: string;
  minutes: number;
}

export function monthGroups(entries: readonly TimeEntryLike[], today: string): MonthGroup[] {
  const month = today.slice(0, 7);
  const groups = new Map<string, MonthGroup>();
  for (const e of entries) {
    if (e.date.slice(0, 7) !== month) continue;
    const key = `${e.scope}\u0000${e.companyName ?? e.personName ?? ''}`;
    const group = groups.get(key);
    if (group) group.minutes += e.minutes;
    else groups.set(key, { key, label: entryLabel(e), minutes: e.minutes });
  }
  return [...groups.values()].sort((a, b) => b.minutes - a.minutes || a.label.localeCompare(b.label));
}

function newerFirst(a: TimeEntryLike, b: TimeEntryLike): number {
  return a.date === b.date ? b.createdAt - a.createdAt : a.date < b.date ? 1 : -1;
}

// The newest `limit` entries: newest date first, and within a date the newest created first
// (equal ones in the order of the log). One pass from the log's end, where its newest entries
// are, keeping the newest so far: no sort of a log of years.
export function recentEntries<T extends TimeEntryLike>(entries: readonly T[], limit = recentLimit): T[] {
  const kept: T[] = [];
  if (limit <= 0) return kept;
  for (let i = entries.length - 1; i >= 0; i -= 1) {
    const e = entries[i];
    if (kept.length === limit && newerFirst(kept[limit - 1], e) < 0) continue;
    // Before every kept entry that is not newer: those come later in the log. A log kept oldest
    // first or newest first costs one comparison an entry.
    let at = kept.length;
    if (at > 0 && newerFirst(kept[0], e) >= 0) at = 0;
    while (at > 0 && newerFirst(kept[at - 1], e) >= 0) at -= 1;
    kept.splice(at, 0, e);
    if (kept.length > limit) kept.pop();
  }
  return kept;
}
