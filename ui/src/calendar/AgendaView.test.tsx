// @vitest-environment happy-dom
import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { localDateKey } from '../foundation/calendarDates';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { AgendaView } from './AgendaView';
import { groupByDay, type AppointmentLike } from './calendarMath';

afterEach(cleanup);
beforeAll(() => giveScrollAreasHeight());

// Three years of a practice: every day of 2021–2023 with 60 consultations.
function practiceYears(): AppointmentLike[] {
  const out: AppointmentLike[] = [];
  for (let d = new Date(2021, 0, 1); d.getFullYear() < 2024; d.setDate(d.getDate() + 1)) {
    const day = localDateKey(d);
    for (let i = 0; i < 60; i++)
      out.push({
        patient: `Person ${i} (1980-01-01)`,
        specialty: 'Occupational Medicine',
        episode: 'Episode_2021-01-01',
        filename: `${day.replaceAll('-', '')}${String(800 + i).padStart(4, '0')} Consultation.md`,
        datetime: `${day}T${String(8 + Math.floor(i / 10)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`,
        has_time: true,
      });
  }
  return out;
}

describe('the list view', () => {
  it("draws a practice's years of appointments in part, each day headed with its whole count", () => {
    const byDay = groupByDay(practiceYears());
    render(<AgendaView today={new Date(2024, 0, 10)} byDay={byDay} onOpen={() => {}} onReschedule={() => {}} />);
    const list = screen.getByTestId('agenda-view');
    expect(list.querySelectorAll('li').length).toBeLessThan(200);
    const first = list.querySelector('[data-day="2021-01-01"]') as HTMLElement;
    expect(within(first).getByText('Fri 1 January')).toBeTruthy();
    expect(within(first).getByText('60 appointments')).toBeTruthy();
    expect(list.querySelector('[data-day="2023-12-31"]')).toBeNull();
  });
});
