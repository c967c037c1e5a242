// Deadlines and remaining-time texts of the reports in progress, and the filters of the list.

import type { InProgressReport } from '../../commands';

export type InProgressItem = InProgressReport;

export const DEFAULT_DEADLINE_HOURS = 48;

export type RemainingTone = 'overdue' | 'soon' | 'ok';
export type DeadlineFilter = 'all' | 'overdue' | '24' | '48';

export interface ReportDeadline {
  deadline: number | null;
  remaining: number | null;
}

const HOUR_MS = 3_600_000;

export function inProgressKey(item: InProgressItem): string {
  return `${item.patient}|${item.specialty}|${item.episode}|${item.filename}`;
}

function appointmentStart(text: string | null | undefined): number | null {
  if (!text) return null;
  const t = Date.parse(text);
  return Number.isFinite(t) ? t : null;
}

// The report is due `deadline_hours` (or the default) after the appointment, or after the
// moment its stub was created when the appointment is unknown.
export function reportDeadline(item: InProgressItem, now: number): ReportDeadline {
  let start = appointmentStart(item.appointment_datetime);
  if (start === null && typeof item.created_at === 'number' && Number.isFinite(item.created_at)) {
    start = item.created_at * 1000;
  }
  if (start === null) return { deadline: null, remaining: null };
  const hours = typeof item.deadline_hours === 'number' ? item.deadline_hours : DEFAULT_DEADLINE_HOURS;
  const deadline = start + hours * HOUR_MS;
  return { deadline, remaining: deadline - now };
}

export function formatRemaining(remaining: number): { text: string; tone: RemainingTone } {
  const totalMinutes = Math.round(Math.abs(remaining) / 60_000);
  const days = Math.floor(totalMinutes / 1440);
  const hours = Math.floor((totalMinutes % 1440) / 60);
  const minutes = totalMinutes % 60;
  const amount = days >= 1 ? `${days}d ${hours}h` : hours >= 1 ? `${hours}h ${minutes}m` : `${minutes}m`;
  if (remaining < 0) return { text: `${amount} overdue`, tone: 'overdue' };
  return { text: `${amount} left`, tone: remaining < 6 * HOUR_MS ? 'soon' : 'ok' };
}

// The folder name without a trailing " (YYYY-MM-DD)".
export function personNameWithoutBirthDate(folder: string): string {
  return folder.replace(/ \(\d{4}-\d{2}-\d{2}\)$/, '');
}

function distinctSorted(values: (string | null | undefined)[]): string[] {
  const set = new Set<string>();
  for (const v of values) if (v) set.add(v);
  return [...set].sort((a, b) => a.localeCompare(b));
}

export function arbodienstChoices(items: InProgressItem[]): string[] {
  return distinctSorted(items.map((i) => i.arbodienst));
}

export function companyChoices(items: InProgressItem[], arbodienst: string): string[] {
  return distinctSorted(items.filter((i) => !arbodienst || i.arbodienst === arbodienst).map((i) => i.company));
}

export interface InProgressFilter {
  arbodienst: string;
  company: string;
  deadline: DeadlineFilter;
}

export function passesFilter(item: InProgressItem, filter: InProgressFilter, remaining: number | null): boolean {
  if (filter.arbodienst && item.arbodienst !== filter.arbodienst) return false;
  if (filter.company && item.company !== filter.company) return false;
  if (filter.deadline === 'all') return true;
  if (remaining === null) return false;
  if (filter.deadline === 'overdue') return remaining < 0;
  if (filter.deadline === '24') return remaining <= 24 * HOUR_MS;
  return remaining <= 48 * HOUR_MS;
}
