import { describe, expect, it } from 'vitest';
import {
  agendaHeading,
  dayKeyOf,
  groupByDay,
  monthGridDays,
  periodLabel,
  rescheduleStartValue,
  stepCursor,
  toCalendarAppointment,
  untimedFirst,
  type AppointmentLike,
} from './calendarMath';

function appt(patient: string, datetime: string, has_time: boolean): AppointmentLike {
  return {
    patient,
    specialty: 'Occupational Medicine',
    episode: 'Episode_2026-01-01',
    filename: `${patient}.md`,
    datetime,
    has_time,
    title: '',
    report_type: 'consultation',
  };
}

describe('month grid', () => {
  it.each([
    ['June 2026 starts on a Monday', new Date(2026, 5, 15), '2026-06-01'],
    ['March 2026 starts on a Sunday', new Date(2026, 2, 1), '2026-02-23'],
    ['January 2026 starts on a Thursday', new Date(2026, 0, 31), '2025-12-29'],
  ])('%s', (_name, cursor, first) => {
    const days = monthGridDays(cursor);
    expect(days).toHaveLength(42);
    expect(dayKeyOf(days[0])).toBe(first);
    expect(days[0].getDay()).toBe(1);
  });
});

describe('appointments read as local date-times', () => {
  it.each<[string, boolean, string, number, string]>([
    ['2026-03-05T14:07', true, '2026-03-05', 14 * 60 + 7, '14:07'],
    ['2026-03-05T9', true, '2026-03-05', 9 * 60, '09:00'],
    ['2026-03-05', false, '2026-03-05', 0, ''],
    ['2026-03-05T00:00', true, '2026-03-05', 0, '00:00'],
  ])('%s', (datetime, timed, dayKey, minutes, label) => {
    const a = toCalendarAppointment(appt('Jan Jansen (1980-01-01)', datetime, timed));
    expect([a.dayKey, a.minutes, a.timeLabel, a.patientLabel]).toEqual([dayKey, minutes, label, 'Jan Jansen']);
  });

  it('sorts a day by time with untimed ones and 00:00 in list order; the week puts timed after untimed', () => {
    const day = groupByDay([
      appt('B', '2026-03-05T10:00', true),
      appt('Midnight', '2026-03-05T00:00', true),
      appt('Untimed', '2026-03-05', false),
      appt('A', '2026-03-05T08:30', true),
    ]).get('2026-03-05')!;
    expect(day.map((a) => a.patient)).toEqual(['Midnight', 'Untimed', 'A', 'B']);
    expect(untimedFirst(day).map((a) => a.patient)).toEqual(['Untimed', 'Midnight', 'A', 'B']);
  });

  it('proposes 09:00 on its day for an untimed appointment, its own time otherwise', () => {
    expect(rescheduleStartValue(toCalendarAppointment(appt('A', '2026-03-05', false)))).toBe('2026-03-05T09:00');
    expect(rescheduleStartValue(toCalendarAppointment(appt('A', '2026-03-05T13:45', true)))).toBe('2026-03-05T13:45');
  });
});

describe('navigation and headings', () => {
  it('moves a week by 7 days and labels a week across the year boundary', () => {
    const next = stepCursor('week', new Date(2025, 11, 24), 1);
    expect(dayKeyOf(next)).toBe('2025-12-31');
    expect(periodLabel('week', next)).toBe('29 Dec – 4 Jan 2026');
  });
  it('moves a month to the first day of the next or previous month', () => {
    expect(dayKeyOf(stepCursor('month', new Date(2026, 0, 31), 1))).toBe('2026-02-01');
    expect(dayKeyOf(stepCursor('month', new Date(2026, 0, 31), -1))).toBe('2025-12-01');
    expect(periodLabel('month', new Date(2026, 1, 1))).toBe('February 2026');
  });
  it('heads a list day with its day name, number and month', () => {
    expect(agendaHeading('2026-01-05')).toBe('Mon 5 January');
  });
});
