import { describe, expect, it } from 'vitest';
import { localDateKey, monthNames, twoDigits } from './calendarDates';

describe('local calendar dates', () => {
  it.each([
    [new Date(2026, 0, 5), '2026-01-05'],
    [new Date(2025, 11, 31, 23, 59), '2025-12-31'],
    [new Date(987, 6, 9), '0987-07-09'],
  ])('writes %s as %s', (date, key) => {
    expect(localDateKey(date)).toBe(key);
  });

  it('pads single digits and leaves longer numbers alone', () => {
    expect([twoDigits(0), twoDigits(9), twoDigits(10), twoDigits(123)]).toEqual(['00', '09', '10', '123']);
  });

  it('names the twelve months from January', () => {
    expect([monthNames.length, monthNames[0], monthNames[11]]).toEqual([12, 'January', 'December']);
  });
});
