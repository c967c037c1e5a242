import { afterEach, describe, expect, it } from 'vitest';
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

// The zone is read at each use of a Date, so the test can move the machine round the world.
describe('local calendar dates away from UTC', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  it.each([
    // A minute before midnight in New York: UTC is already on the next day.
    ['America/New_York', '2026-01-05T04:59:00Z', '2026-01-04'],
    // Half past midnight in Auckland: UTC is still on the day before.
    ['Pacific/Auckland', '2026-01-04T11:30:00Z', '2026-01-05'],
    // The last minute of February in a leap year, west of UTC.
    ['America/Los_Angeles', '2024-03-01T07:59:00Z', '2024-02-29'],
  ])('in %s writes %s as %s', (tz, instant, key) => {
    process.env.TZ = tz;
    expect(localDateKey(new Date(instant))).toBe(key);
  });
});
