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

// What comes with the end of the answer's bytes: the days to send first, if any.
export interface AppointmentsEnd {
  first: DayRange | null;
}

// What the page sends the worker that reads the answer: a piece of its bytes, or their end.
export type AppointmentBytes = AnswerBytes<AppointmentsEnd>;

// About this many appointments go in one part after the first: each part is rebuilt as objects
// on the receiving thread in one task, which stays short at this size.
export const APPOINTMENTS_PER_PART = 3000;

const ENVELOPE_HEAD = '{"ok":true,"value":[';
const ENTRY_HEAD = '{"datetime":"';

// The day of the appointment whose entry begins at `at`: the first ten characters of its
// datetime, read from the JSON string there (decoded only when it holds an escape or is short).
function dayAt(text: string, at: number): string | null {
  const from = at + ENTRY_HEAD.length;
  const head = text.slice(from, from + 10);
  if (!head.includes('\\') && !head.includes('"')) return head;
  let end = from;
  while (end < text.length && text[end] !== '"') end += text[end] === '\\' ? 2 : 1;
  try {
    return (JSON.parse(text.slice(from - 1, end + 1)) as string).slice(0, 10);
  } catch {
    return null;
  }
}

// The days within `first`, read from the answer's text without reading all of it: the back end
// writes each appointment as a flat object whose first member is its datetime, so every entry
// begins with `{"datetime":"` (which a string inside an entry cannot hold unescaped), and only
// the entries of days in view are parsed. Also says whether there are days out of view. None
// when the text is not laid out so, or those entries do not read: then the whole is read first.
function daysInViewOf(
  text: string,
  first: DayRange,
): { days: [string, CalendarAppointment[]][]; others: boolean } | null {
  if (!text.startsWith(ENVELOPE_HEAD) || !text.endsWith(']}')) return null;
  const close = text.length - 2;
  if (close === ENVELOPE_HEAD.length) return { days: [], others: false };
  const pieces: string[] = [];
  let others = false;
  for (let at = ENVELOPE_HEAD.length; at < close;) {
    if (!text.startsWith(ENTRY_HEAD, at)) return null;
    const next = text.indexOf(`,${ENTRY_HEAD}`, at + ENTRY_HEAD.length);
    const end = next === -1 ? close : next;
    const day = dayAt(text, at);
    if (day === null) return null;
    if (day >= first.from && day <= first.to) pieces.push(text.slice(at, end));
    else others = true;
    at = end + 1;
  }
  try {
    return { days: [...groupByDay(JSON.parse(`[${pieces.join(',')}]`) as AppointmentLike[])], others };
  } catch {
    return null;
  }
}

// Reads the text of the back end's answer envelope ({"ok":true,"value":[…]} or
// {"ok":false,"error":…}) and hands the days on through `send`: first those within `first`
// (possibly none), then the others in parts of about `perPart` appointments. The days in view
// go before the whole text is parsed where the text allows (see daysInViewOf). Without `first`
// only the parts are sent (one empty part for no appointments).
export function readAppointmentDays(
  text: string,
  first: DayRange | null,
  send: (part: DaysPart) => void,
  perPart = APPOINTMENTS_PER_PART,
): void {
  const early = first === null ? null : daysInViewOf(text, first);
  if (early) {
    send({ kind: 'days', days: early.days, last: !early.others });
    if (!early.others) return;
  }
  const opened = openEnvelope(text, 'appointments');
  if (!opened.ok) {
    send(opened.part);
    return;
  }
  const days = groupByDay(Array.isArray(opened.value) ? (opened.value as AppointmentLike[]) : []);
  const inView: [string, CalendarAppointment[]][] = [];
  const rest: [string, CalendarAppointment[]][] = [];
  for (const entry of days)
    (first !== null && entry[0] >= first.from && entry[0] <= first.to ? inView : rest).push(entry);
  if (!early && (first !== null || rest.length === 0)) send({ kind: 'days', days: inView, last: rest.length === 0 });
  else if (rest.length === 0) send({ kind: 'days', days: [], last: true });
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
