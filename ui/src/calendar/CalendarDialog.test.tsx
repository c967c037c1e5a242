// @vitest-environment happy-dom
import { readdir, readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { saveReport } from '../commands';
import { hostPerFile } from '../testing';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { CalendarDialog } from './CalendarDialog';

const suite = hostPerFile();
afterEach(cleanup);
beforeAll(() => giveScrollAreasHeight());

async function findFile(dir: string, name: string): Promise<string | null> {
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return path;
    if (entry.isDirectory()) {
      const found = await findFile(path, name);
      if (found) return found;
    }
  }
  return null;
}

const now = new Date();
const month = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}`;
const busyDay = `${month}-15`;

describe('calendar', () => {
  it('says it is loading over a usable month, then shows the month in view', async () => {
    const { vaultPath } = suite;
    await saveReport({
      title: 'Intake',
      content: 'Body',
      reportType: 'consultation',
      patientName: 'Femke Bos (1970-02-02)',
      episodeName: 'Episode_2026-01-01',
      appointmentDatetime: `${month}-03T08:15`,
      vaultPath,
    });
    render(<CalendarDialog isOpen vaultPath={vaultPath} onClose={vi.fn()} onOpenReport={vi.fn()} />);

    expect(screen.getByRole('status').textContent).toBe('Loading appointments…');
    expect(screen.getByTestId('month-view').querySelectorAll('[data-day]')).toHaveLength(42);
    expect(screen.getByRole('button', { name: 'Next' })).toBeTruthy();
    const cell = screen.getByTestId('month-view').querySelector(`[data-day="${month}-03"]`) as HTMLElement;
    expect(await within(cell).findByText('08:15 Femke Bos')).toBeTruthy();
    expect(screen.queryByText('Loading appointments…')).toBeNull();
  });

  it('stops saying it is loading once read, in a vault without any appointment', async () => {
    const vaultPath = join(dirname(suite.vaultPath), 'vault-without-appointments');
    const user = userEvent.setup();
    render(<CalendarDialog isOpen vaultPath={vaultPath} onClose={vi.fn()} onOpenReport={vi.fn()} />);

    expect(screen.getByRole('status').textContent).toBe('Loading appointments…');
    await waitFor(() => expect(screen.queryByText('Loading appointments…')).toBeNull());
    expect(screen.getByTestId('month-view').querySelectorAll('[data-day]')).toHaveLength(42);
    await user.click(screen.getByRole('tab', { name: 'agenda' }));
    expect(screen.getByText('No appointments yet.')).toBeTruthy();
  });

  it('shows a busy day in the month grid and moves a rescheduled appointment', async () => {
    const { vaultPath } = suite;
    const people = ['Anna Berg', 'Bram Dekker', 'Cor Visser', 'Dirk Smit', 'Eva de Wit'];
    const files: string[] = [];
    for (const [i, name] of people.entries()) {
      files.push(
        await saveReport({
          title: `Consult ${i}`,
          content: 'Body',
          reportType: 'consultation',
          patientName: `${name} (1980-01-0${i + 1})`,
          episodeName: 'Episode_2026-01-01',
          appointmentDatetime: `${busyDay}T${String(9 + i).padStart(2, '0')}:00`,
          vaultPath,
        }),
      );
    }
    const user = userEvent.setup();
    const onOpenReport = vi.fn();
    const onClose = vi.fn();
    render(<CalendarDialog isOpen vaultPath={vaultPath} onClose={onClose} onOpenReport={onOpenReport} />);

    const grid = await screen.findByTestId('month-view');
    expect(grid.querySelectorAll('[data-day]')).toHaveLength(42);
    const cell = grid.querySelector(`[data-day="${busyDay}"]`) as HTMLElement;
    await waitFor(() => expect(within(cell).getByText('+2 more')).toBeTruthy());
    expect(
      within(cell)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['09:00 Anna Berg', '10:00 Bram Dekker', '11:00 Cor Visser']);

    await user.click(screen.getByRole('tab', { name: 'agenda' }));
    const day = screen.getByTestId('agenda-view').querySelector(`[data-day="${busyDay}"]`) as HTMLElement;
    expect(within(day).getByText('5 appointments')).toBeTruthy();
    await user.click(within(day).getAllByRole('button', { name: 'Reschedule' })[0]);

    const field = await screen.findByLabelText<HTMLInputElement>('New date & time');
    expect(field.value).toBe(`${busyDay}T09:00`);
    fireEvent.change(field, { target: { value: '' } });
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(screen.getByRole('alert').textContent).toBe('Please pick a date and time.');

    fireEvent.change(field, { target: { value: `${month}-20T14:30` } });
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByLabelText('New date & time')).toBeNull());

    const moved = await waitFor(() => {
      const el = screen.getByTestId('agenda-view').querySelector<HTMLElement>(`[data-day="${month}-20"]`);
      expect(el).not.toBeNull();
      return el!;
    });
    expect(within(moved).getByText('14:30')).toBeTruthy();
    expect(within(moved).getByText('Anna Berg')).toBeTruthy();
    expect(within(day).getByText('4 appointments')).toBeTruthy();

    const path = await findFile(vaultPath, files[0]);
    expect(await readFile(path!, 'utf8')).toMatch(new RegExp(`appointment_datetime: ['"]?${month}-20T14:30`));

    await user.click(within(moved).getByText('Anna Berg'));
    expect(onOpenReport).toHaveBeenCalledWith(
      'Anna Berg (1980-01-01)',
      'Episode_2026-01-01',
      files[0],
      'Occupational Medicine',
    );
    expect(onClose).toHaveBeenCalled();
  });
});
