import { describe, expect, it } from 'vitest';
import {
  entryLabel,
  formatDuration,
  isTimeFormValid,
  monthGroups,
  personOptionLabel,
  recentEntries,
  todayTotal,
  weekTotal,
  type TimeEntryLike,
  type TimeFormState,
} from './timeMath';

let seq = 0;
function entry(
  date: string,
  minutes: number,
  scope = 'private',
  name: string | null = null,
  createdAt = ++seq,
): TimeEntryLike {
  return {
    id: `time_${seq}`,
    date,
    minutes,
    scope,
    companyName: scope === 'company' ? name : null,
    personName: scope === 'person' ? name : null,
    note: '',
    createdAt,
  };
}

describe('duration texts', () => {
  it.each([
    [1, '1 min'],
    [59, '59 min'],
    [60, '1 h'],
    [120, '2 h'],
    [135, '2 h 15 min'],
    [1440, '24 h'],
  ])('%i minutes read as %s', (minutes, text) => {
    expect(formatDuration(minutes)).toBe(text);
  });
});

describe('the Add time button', () => {
  const base: TimeFormState = {
    minutesText: '90',
    scope: 'private',
    companyName: '',
    personName: '',
    date: '2026-03-02',
    busy: false,
  };
  it.each<[string, Partial<TimeFormState>, boolean]>([
    ['90 minutes, just for me', {}, true],
    ['0 minutes', { minutesText: '0' }, false],
    ['1441 minutes', { minutesText: '1441' }, false],
    ['1440 minutes', { minutesText: '1440' }, true],
    ['the leading digits of "90abc"', { minutesText: '90abc' }, true],
    ['no digits at all', { minutesText: 'abc' }, false],
    ['an empty minutes text', { minutesText: '' }, false],
    ['a company scope without a company', { scope: 'company' }, false],
    ['a company scope with a company', { scope: 'company', companyName: 'Acme' }, true],
    ['a person scope without a person', { scope: 'person', companyName: 'Acme' }, false],
    ['a date that is not YYYY-MM-DD', { date: '2-3-2026' }, false],
    ['while busy', { busy: true }, false],
  ])('%s → enabled %s', (_name, change, enabled) => {
    expect(isTimeFormValid({ ...base, ...change })).toBe(enabled);
  });
});

describe('labels', () => {
  it.each<[TimeEntryLike, string]>([
    [entry('2026-03-02', 5, 'company', 'Acme BV'), 'Acme BV'],
    [entry('2026-03-02', 5, 'person', 'Jan Jansen (1980-02-03)'), 'Jan Jansen'],
    [entry('2026-03-02', 5, 'person', null), 'Just for me'],
    [entry('2026-03-02', 5), 'Just for me'],
  ])('entry label %#', (e, label) => {
    expect(entryLabel(e)).toBe(label);
  });
  it('person choices show the date of birth from the folder name', () => {
    expect(personOptionLabel('Jan Jansen', 'Jan Jansen (1980-02-03)')).toBe('Jan Jansen (1980-02-03)');
    expect(personOptionLabel('Piet', 'Piet')).toBe('Piet');
  });
});

describe('totals at the week and month boundaries', () => {
  // Monday 2 March 2026 is the first day of its week; 1 March is the Sunday before.
  const entries = [
    entry('2026-02-28', 10), // Saturday of the previous week and month
    entry('2026-03-01', 20), // last Sunday
    entry('2026-03-02', 30), // Monday
    entry('2026-03-08', 40), // next Sunday
    entry('2026-03-09', 50), // the Monday after
    entry('2026-03-31', 60, 'company', 'Acme'),
    entry('2026-03-05', 15, 'company', 'Beta'),
    entry('2026-03-05', 45, 'company', 'Beta'),
  ];
  it.each([
    ['2026-03-02', 30, 30 + 40 + 15 + 45],
    ['2026-03-08', 40, 30 + 40 + 15 + 45],
    ['2026-03-01', 20, 10 + 20],
  ])('on %s today is %i minutes and the week %i', (today, day, week) => {
    expect(todayTotal(entries, today)).toBe(day);
    expect(weekTotal(entries, today)).toBe(week);
  });

  it('groups this month by company, person or private, largest first', () => {
    expect(monthGroups(entries, '2026-03-15').map((g) => [g.label, g.minutes])).toEqual([
      ['Just for me', 20 + 30 + 40 + 50],
      ['Acme', 60],
      ['Beta', 60],
    ]);
    expect(monthGroups(entries, '2026-02-10').map((g) => g.label)).toEqual(['Just for me']);
    expect(monthGroups(entries, '2026-04-01')).toEqual([]);
  });

  it('a week across the turn of the year counts both years', () => {
    const turn = [entry('2025-12-29', 5), entry('2026-01-04', 7), entry('2026-01-05', 100)];
    expect(weekTotal(turn, '2026-01-01')).toBe(12);
  });
});

describe('recent entries', () => {
  it('lists the newest 50, by date and then by creation, while the totals count all', () => {
    const many = Array.from({ length: 60 }, (_, i) =>
      entry(`2026-03-${String((i % 28) + 1).padStart(2, '0')}`, 1, 'private', null, i),
    );
    const recent = recentEntries(many);
    expect(recent).toHaveLength(50);
    expect(recent[0].date).toBe('2026-03-28');
    expect(recent[1].date).toBe('2026-03-28');
    expect(recent[0].createdAt).toBeGreaterThan(recent[1].createdAt);
    expect(todayTotal(many, '2026-03-01')).toBe(3);
  });
});
