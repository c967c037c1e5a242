// The timeline's order and texts: entries grouped by day, the days still to come nearest first,
// the past newest first, the next entry up, and the day headings with their relative texts.
import { monthNames } from '../foundation/calendarDates';
import { daysBetween, readDate } from './journalDates';

export interface TimelineEntryLike {
  id: string;
  date: string;
  time?: string | null;
  createdAt: number;
}

export interface TimelineDay<T> {
  date: string;
  entries: T[];
}

export interface TimelineLayout<T> {
  upcoming: TimelineDay<T>[];
  past: TimelineDay<T>[];
  nextUp: T | null;
}

function withinDay(a: TimelineEntryLike, b: TimelineEntryLike): number {
  const [ta, tb] = [a.time ?? '', b.time ?? ''];
  if (ta && tb && ta !== tb) return ta < tb ? -1 : 1;
  if (ta && !tb) return -1;
  if (!ta && tb) return 1;
  return a.createdAt - b.createdAt;
}

export function layoutTimeline<T extends TimelineEntryLike>(entries: readonly T[], today: string): TimelineLayout<T> {
  const byDate = new Map<string, T[]>();
  for (const entry of entries) {
    const list = byDate.get(entry.date);
    if (list) list.push(entry);
    else byDate.set(entry.date, [entry]);
  }
  const days = [...byDate.entries()].map(([date, list]) => ({ date, entries: [...list].sort(withinDay) }));
  const upcoming = days.filter((d) => d.date > today).sort((a, b) => (a.date < b.date ? -1 : 1));
  const past = days.filter((d) => d.date <= today).sort((a, b) => (a.date < b.date ? 1 : -1));
  let nextUp: T | null = null;
  const first = upcoming[0];
  if (first) {
    // Among the nearest day's entries the earliest time wins, an entry without time first.
    nextUp = [...first.entries].sort((a, b) => {
      const [ta, tb] = [a.time ?? '', b.time ?? ''];
      if (ta === tb) return a.createdAt - b.createdAt;
      return ta < tb ? -1 : 1;
    })[0]!;
  }
  return { upcoming, past, nextUp };
}

const weekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

export function dayHeading(date: string, today: string): string {
  const parts = readDate(date);
  const delta = daysBetween(today, date);
  if (!parts || delta === null) return date;
  if (delta === 0) return 'Today';
  if (delta === 1) return 'Tomorrow';
  if (delta === -1) return 'Yesterday';
  const weekday = weekdays[new Date(Date.UTC(parts.y, parts.m - 1, parts.d)).getUTCDay()];
  const year = readDate(today)?.y === parts.y ? '' : ` ${parts.y}`;
  return `${weekday} ${parts.d} ${monthNames[parts.m - 1]}${year}`;
}

export function relativeText(date: string, today: string): string {
  const delta = daysBetween(today, date);
  if (delta === null || delta === 0) return '';
  const d = Math.abs(delta);
  const span =
    d < 14
      ? `${d} ${d === 1 ? 'day' : 'days'}`
      : d < 60
        ? `${Math.round(d / 7)} weeks`
        : `${Math.round(d / 30)} months`;
  return delta > 0 ? `in ${span}` : `${span} ago`;
}
