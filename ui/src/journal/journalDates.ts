// Local calendar dates "YYYY-MM-DD" of the journal: today, real-date checks and whole days
// between two dates.

import { localDateKey } from '../foundation/calendarDates';

export { localDateKey };

export function todayKey(): string {
  return localDateKey(new Date());
}

// The date's parts when the text is a real calendar date, else null.
export function readDate(text: string): { y: number; m: number; d: number } | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(Date.UTC(y, m - 1, d));
  if (probe.getUTCFullYear() !== y || probe.getUTCMonth() !== m - 1 || probe.getUTCDate() !== d) return null;
  return { y, m, d };
}

// Whole days from `from` to `to` (negative when `to` is earlier); null when either is not a
// real date.
export function daysBetween(from: string, to: string): number | null {
  const a = readDate(from);
  const b = readDate(to);
  if (!a || !b) return null;
  return Math.round((Date.UTC(b.y, b.m - 1, b.d) - Date.UTC(a.y, a.m - 1, a.d)) / 86_400_000);
}
