// Pure helpers of the calendar: appointments read as local date-times, grouped by day, and the
// days of the month grid, the week and the list.

import { localDateKey, monthNames } from '../foundation/calendarDates';
import type { AppointmentLike, CalendarAppointment } from '../foundation/appointmentDays';

export { groupByDay, patientLabel, toCalendarAppointment } from '../foundation/appointmentDays';
export type { AppointmentLike, CalendarAppointment } from '../foundation/appointmentDays';

export type CalendarView = 'month' | 'week' | 'agenda';

export const calendarViews: readonly CalendarView[] = ['month', 'week', 'agenda'];
export const dayNames = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'] as const;
export { monthNames };
export const appointmentsPerCell = 3;

function numberOr(text: string | undefined, fallback: number): number {
  if (text === undefined || text === '') return fallback;
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? fallback : n;
}

export function appointmentId(a: Pick<AppointmentLike, 'patient' | 'episode' | 'filename'>): string {
  return `${a.patient}/${a.episode}/${a.filename}`;
}

// The week view lists a day's untimed appointments before its timed ones.
export function untimedFirst<T extends AppointmentLike>(
  list: readonly CalendarAppointment<T>[],
): CalendarAppointment<T>[] {
  return [...list.filter((a) => !a.has_time), ...list.filter((a) => a.has_time)];
}

export function dayKeyOf(date: Date): string {
  return localDateKey(date);
}

export function parseDayKey(key: string): Date {
  const [y, m, d] = key.split('-');
  return new Date(numberOr(y, 1970), numberOr(m, 1) - 1, numberOr(d, 1));
}

export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

export function mondayOf(date: Date): Date {
  return addDays(date, -((date.getDay() + 6) % 7));
}

// Six rows of seven days, from the Monday on or before the first day of the month.
export function monthGridDays(cursor: Date): Date[] {
  const start = mondayOf(new Date(cursor.getFullYear(), cursor.getMonth(), 1));
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

export function weekDays(cursor: Date): Date[] {
  const monday = mondayOf(cursor);
  return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
}

export function shortMonth(date: Date): string {
  return monthNames[date.getMonth()].slice(0, 3);
}

export function dayName(date: Date): string {
  return dayNames[(date.getDay() + 6) % 7];
}

export function periodLabel(view: CalendarView, cursor: Date): string {
  if (view === 'week') {
    const [monday, sunday] = [mondayOf(cursor), addDays(mondayOf(cursor), 6)];
    return `${monday.getDate()} ${shortMonth(monday)} – ${sunday.getDate()} ${shortMonth(sunday)} ${sunday.getFullYear()}`;
  }
  return `${monthNames[cursor.getMonth()]} ${cursor.getFullYear()}`;
}

export function stepCursor(view: CalendarView, cursor: Date, direction: 1 | -1): Date {
  if (view === 'week') return addDays(cursor, 7 * direction);
  if (view === 'month') return new Date(cursor.getFullYear(), cursor.getMonth() + direction, 1);
  return cursor;
}

export function agendaHeading(dayKey: string): string {
  const date = parseDayKey(dayKey);
  return `${dayName(date)} ${date.getDate()} ${monthNames[date.getMonth()]}`;
}

export function appointmentCount(n: number): string {
  return n === 1 ? '1 appointment' : `${n} appointments`;
}

export function cellText(a: CalendarAppointment): string {
  return a.timeLabel ? `${a.timeLabel} ${a.patientLabel}` : a.patientLabel;
}

export function cellTooltip(a: CalendarAppointment): string {
  return `${cellText(a)} — ${a.specialty}`;
}

// The value the reschedule field starts with; untimed appointments are proposed at 09:00.
export function rescheduleStartValue(a: CalendarAppointment): string {
  return a.has_time ? `${a.dayKey}T${a.timeLabel}` : `${a.dayKey}T09:00`;
}
