import { describe, expect, it } from 'vitest';
import { formatRemaining, passesFilter, reportDeadline, type InProgressItem } from './inProgressDeadline';

const H = 3_600_000;
const now = Date.parse('2026-03-10T12:00:00Z');
const base: InProgressItem = {
  patient: 'P',
  specialty: 'S',
  episode: 'E',
  filename: 'f.md',
  status: 'ready_for_review',
  can_retry: false,
};

describe('report deadlines', () => {
  const cases: [string, Partial<InProgressItem>, number | null][] = [
    [
      'appointment start plus the company deadline',
      { appointment_datetime: '2026-03-10T10:00:00Z', deadline_hours: 48 },
      46 * H,
    ],
    ['the default of 48 hours without a company deadline', { appointment_datetime: '2026-03-10T10:00:00Z' }, 46 * H],
    [
      'created_at when the appointment does not parse',
      { appointment_datetime: 'someday', created_at: (now - 10 * H) / 1000, deadline_hours: 24 },
      14 * H,
    ],
    ['created_at when there is no appointment', { created_at: (now - 50 * H) / 1000 }, -2 * H],
    ['no deadline without either', {}, null],
  ];
  it.each(cases)('%s', (_n, over, remaining) => {
    expect(reportDeadline({ ...base, ...over }, now).remaining).toBe(remaining);
  });
});

describe('remaining-time texts', () => {
  const cases: [number, string, string][] = [
    [46 * H, '1d 22h left', 'ok'],
    [H, '1h 0m left', 'soon'],
    [-30_000, '1m overdue', 'overdue'],
    [6 * H, '6h 0m left', 'ok'],
    [6 * H - 60_000, '5h 59m left', 'soon'],
    [29_000, '0m left', 'soon'],
    [-(3 * 24 * H + 5 * H), '3d 5h overdue', 'overdue'],
  ];
  it.each(cases)('%d ms reads %s', (ms, text, tone) => {
    expect(formatRemaining(ms)).toEqual({ text, tone });
  });
});

describe('in-progress filters', () => {
  const item = { ...base, company: 'Acme', arbodienst: 'Arbo1' };
  it('match the arbodienst and company exactly and hide items without a deadline for a deadline choice', () => {
    expect(passesFilter(item, { arbodienst: 'Arbo1', company: 'Acme', deadline: 'all' }, null)).toBe(true);
    expect(passesFilter(item, { arbodienst: 'Arbo2', company: '', deadline: 'all' }, null)).toBe(false);
    expect(passesFilter(item, { arbodienst: '', company: 'acme', deadline: 'all' }, null)).toBe(false);
    expect(passesFilter(item, { arbodienst: '', company: '', deadline: 'overdue' }, null)).toBe(false);
    expect(passesFilter(item, { arbodienst: '', company: '', deadline: 'overdue' }, -1)).toBe(true);
    expect(passesFilter(item, { arbodienst: '', company: '', deadline: '24' }, 24 * H)).toBe(true);
    expect(passesFilter(item, { arbodienst: '', company: '', deadline: '24' }, 25 * H)).toBe(false);
    expect(passesFilter(item, { arbodienst: '', company: '', deadline: '48' }, 48 * H)).toBe(true);
  });
});
