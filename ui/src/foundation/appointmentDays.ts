// Appointments read as local date-times and grouped by day, and the reading of a whole vault's
// appointments from the text of the back end's answer, handed on a part at a time: the days of
// the month in view first, then the others, so that a page can draw that month before the rest
// has crossed to it.

import type { AnswerBytes } from './answerBytes';
import { openEnvelope } from './answerBytes';
import { twoDigits } from './calendarDates';

// The fields of an appointment that the calendar reads (as the back end lists them).
export interface AppointmentLike {
  patient: string;
  specialty: string;
  episode: string;
  filename: string;
  datetime: string;
  has_time: boolean;
  title?: string | null;
  report_type?: string | null;
}

export type CalendarAppointment<T extends AppointmentLike = AppointmentLike> = T & {
  dayKey: string;
  minutes: number;
  timeLabel: string;
  patientLabel: string;
};

function numberOr(text: string | undefined, fallback: number): number {
  if (text === undefined || text === '') return fallback;
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? fallback : n;
}

export function patientLabel(folderName: string): string {
  const cut = folderName.indexOf(' (');
  return cut === -1 ? folderName : folderName.slice(0, cut);
}

export function toCalendarAppointment<T extends AppointmentLike>(entry: T): CalendarAppointment<T> {
  const t = entry.datetime.indexOf('T');
  const timePart = t === -1 ? '' : entry.datetime.slice(t + 1);
  const [h, m] = timePart.split(':');
  const hours = numberOr(h, 0);
  const mins = numberOr(m, 0);
  return {
    ...entry,
    dayKey: entry.datetime.slice(0, 10),
    minutes: entry.has_time ? hours * 60 + mins : 0,
    timeLabel: entry.has_time ? `${twoDigits(hours)}:${twoDigits(mins)}` : '',
    patientLabel: patientLabel(entry.patient),
  };
}

// Appointments by day; within a day by minutes, so untimed ones (0) come first and equal times
// keep the order of the list (the sort is stable).
export function groupByDay<T extends AppointmentLike>(entries: readonly T[]): Map<string, CalendarAppointment<T>[]> {
  const days = new Map<string, CalendarAppointment<T>[]>();
  for (const entry of entries) {
    const appt = toCalendarAppointment(entry);
    const list = days.get(appt.dayKey);
    if (list) list.push(appt);
    else days.set(appt.dayKey, [appt]);
  }
  for (const list of days.values()) list.sort((a, b) => a.minutes - b.minutes);
  return days;
}

// The days to send first, as "YYYY-MM-DD" keys from `from` to `to` inclusive.
export interface DayRange {
  from: string;
  to: string;
}

// One part of the days as the reader hands them on; `last` marks the final part. A failed read
// (the back end's error, or a text that is no answer) is one message of its own.
export type DaysPart =
  { kind: 'days'; days: [string, CalendarAppointment[]][]; last: boolean } | { kind: 'failed'; error: unknown };

// What the page sends the worker that reads the answer: a piece of its bytes, or their end with
// the days in view.
export type AppointmentBytes = AnswerBytes<{ first: DayRange }>;

// About this many appointments go in one part after the first: each part is rebuilt as objects
// on the receiving thread in one task, which stays short at this size.
export const APPOINTMENTS_PER_PART = 3000;

// Reads the text of the back end's answer envelope ({"ok":true,"value":[…]} or
// {"ok":false,"error":…}) and hands the days on through `send`: first those within `first`
// (possibly none), then the others in parts of about `perPart` appointments.
export function readAppointmentDays(
  text: string,
  first: DayRange,
  send: (part: DaysPart) => void,
  perPart = APPOINTMENTS_PER_PART,
): void {
  const opened = openEnvelope(text, 'appointments');
  if (!opened.ok) {
    send(opened.part);
    return;
  }
  const days = groupByDay(Array.isArray(opened.value) ? (opened.value as AppointmentLike[]) : []);
  const inView: [string, CalendarAppointment[]][] = [];
  const rest: [string, CalendarAppointment[]][] = [];
  for (const entry of days) (entry[0] >= first.from && entry[0] <= first.to ? inView : rest).push(entry);
  send({ kind: 'days', days: inView, last: rest.length === 0 });
  let part: [string, CalendarAppointment[]][] = [];
  let size = 0;
  for (const [i, entry] of rest.entries()) {
    part.push(entry);
    size += entry[1].length;
    const last = i === rest.length - 1;
    if (size >= perPart || last) {
      send({ kind: 'days', days: part, last });
      part = [];
      size = 0;
    }
  }
}
