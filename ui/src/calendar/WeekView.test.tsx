// @vitest-environment happy-dom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { groupByDay, type AppointmentLike } from './calendarMath';
import { WeekView } from './WeekView';

afterEach(cleanup);
beforeAll(() => giveScrollAreasHeight(700));

const consultations = (day: string, count: number): AppointmentLike[] =>
  Array.from({ length: count }, (_, i) => ({
    patient: `Person ${day} ${i} (1980-01-01)`,
    specialty: 'Occupational Medicine',
    episode: 'Episode_2022-01-01',
    filename: `${day.replaceAll('-', '')}${String(i).padStart(4, '0')} Consultation.md`,
    datetime: `${day}T${String(8 + Math.floor(i / 30)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`,
    has_time: true,
  }));

describe('the week view', () => {
  it("draws a busy day's appointments in part and a quiet day's whole", () => {
    const byDay = groupByDay([...consultations('2022-08-08', 300), ...consultations('2022-08-09', 12)]);
    render(
      <WeekView
        cursor={new Date(2022, 7, 10)}
        today={new Date(2026, 0, 1)}
        byDay={byDay}
        onOpen={() => {}}
        onReschedule={() => {}}
      />,
    );
    const week = screen.getByTestId('week-view');
    const busy = week.querySelector('[data-day="2022-08-08"]') as HTMLElement;
    const drawn = busy.querySelectorAll('button[title="Reschedule"]').length;
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(60);
    expect(busy.querySelector('button')?.title).toBe('Person 2022-08-08 0 — Occupational Medicine');
    const quiet = week.querySelector('[data-day="2022-08-09"]') as HTMLElement;
    expect(quiet.querySelectorAll('button[title="Reschedule"]').length).toBe(12);
    expect(week.querySelector('[data-day="2022-08-10"]')?.textContent).toContain('—');
  });
});
