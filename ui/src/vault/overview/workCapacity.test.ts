import { describe, expect, it } from 'vitest';
import { hoursLimitationText } from './WorkCapacitySection';
import { formatHours, resumptionBarPercent } from './workCapacity';

describe('work-capacity figures', () => {
  it('writes hours whole or with one decimal', () => {
    expect([formatHours(4), formatHours(4.5), formatHours(4.25)]).toEqual(['4', '4.5', '4.3']);
    expect(hoursLimitationText({ hours_per_day: 4 })).toBe('Medische urenbeperking — max 4 u/dag');
    expect(hoursLimitationText({})).toBe('Medische urenbeperking');
  });

  const bars: [number, number | null, number][] = [
    [6, 8, 75],
    [10, 8, 100],
    [4, null, 50],
    [4, 0, 50],
    [4, -2, 50],
    [-1, 8, 0],
  ];
  it.each(bars)('%d hours of a %s-hour day fill %d%%', (h, full, pct) =>
    expect(resumptionBarPercent(h, full)).toBe(pct),
  );
});
