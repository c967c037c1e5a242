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

  it('shows the month in view from a read of its days, and the other months once the whole list is in', async () => {
    const vaultPath = join(dirname(suite.vaultPath), 'vault-of-two-months');
    const later = new Date(now.getFullYear(), now.getMonth() + 2, 1);
    const laterMonth = `${later.getFullYear()}-${String(later.getMonth() + 1).padStart(2, '0')}`;
    for (const [patientName, appointmentDatetime] of [
      ['Femke Bos (1970-02-02)', `${month}-03T08:15`],
      ['Gert Jansen (1960-03-03)', `${laterMonth}-10T13:45`],
    ]) {
      await saveReport({
        title: 'Intake',
        content: 'Body',
        reportType: 'consultation',
        patientName,
        episodeName: 'Episode_2026-01-01',
        appointmentDatetime,
        vaultPath,
      });
    }
    // The whole list's answer is held back until the test lets it go.
    let letGo = () => {};
    const wholeHeld = new Promise<void>((resolve) => {
      letGo = resolve;
    });
    type Bytes = NonNullable<typeof suite.host.transport.callBytes>;
    const transport = suite.host.transport as typeof suite.host.transport & { callBytes: Bytes };
    const answerBytes = transport.callBytes.bind(transport);
    const whole = vi.spyOn(transport, 'callBytes').mockImplementation(async (cmd, args) => {
      await wholeHeld;
      return answerBytes(cmd, args);
    });
    const refreshSpins = () => screen.getByRole('button', { name: 'Refresh' }).querySelector('.animate-spin') !== null;
    const dayCell = (day: string) =>
      screen.getByTestId('month-view').querySelector(`[data-day="${day}"]`) as HTMLElement;
    try {
      const user = userEvent.setup();
      render(<CalendarDialog isOpen vaultPath={vaultPath} onClose={vi.fn()} onOpenReport={vi.fn()} />);

      expect(await within(dayCell(`${month}-03`)).findByText('08:15 Femke Bos')).toBeTruthy();
      expect(screen.queryByText('Loading appointments…')).toBeNull();
      expect(refreshSpins()).toBe(true);
      // The whole list is asked for once the month in view is in.
      await waitFor(() => expect(whole).toHaveBeenCalledWith('list_appointments', { vaultPath }));

      // The list of every day waits for the whole list.
      await user.click(screen.getByRole('tab', { name: 'agenda' }));
      expect(screen.getByRole('status').textContent).toBe('Loading appointments…');
      expect(screen.queryByTestId('agenda-view')).toBeNull();

      // Another month brought into view meanwhile is read on its own.
      await user.click(screen.getByRole('tab', { name: 'month' }));
      expect(screen.queryByText('Loading appointments…')).toBeNull();
      await user.click(screen.getByRole('button', { name: 'Next' }));
      await user.click(screen.getByRole('button', { name: 'Next' }));
      expect(await within(dayCell(`${laterMonth}-10`)).findByText('13:45 Gert Jansen')).toBeTruthy();
      expect(refreshSpins()).toBe(true);

      letGo();
      await waitFor(() => expect(refreshSpins()).toBe(false));
      await user.click(screen.getByRole('tab', { name: 'agenda' }));
      const agenda = screen.getByTestId('agenda-view');
      expect(
        within(agenda.querySelector(`[data-day="${month}-03"]`) as HTMLElement).getByText('Femke Bos'),
      ).toBeTruthy();
      expect(
        within(agenda.querySelector(`[data-day="${laterMonth}-10"]`) as HTMLElement).getByText('Gert Jansen'),
      ).toBeTruthy();
      expect(whole).toHaveBeenCalledTimes(1);
    } finally {
      letGo();
      whole.mockRestore();
    }
  });

  it('stops saying it is loading once read, in a vault without any appointment', async () => {
    const vaultPath = join(dirname(suite.vaultPath), 'vault-without-appointments');
    const user = userEvent.setup();
    render(<CalendarDialog isOpen vaultPath={vaultPath} onClose={vi.fn()} onOpenReport={vi.fn()} />);

    expect(screen.getByRole('status').textContent).toBe('Loading appointments…');
    await waitFor(() => expect(screen.queryByText('Loading appointments…')).toBeNull());
    expect(screen.getByTestId('month-view').querySelectorAll('[data-day]')).toHaveLength(42);
    // The list waits for the whole list, which is asked for after the month's days.
    await user.click(screen.getByRole('tab', { name: 'agenda' }));
    expect(await screen.findByText('No appointments yet.')).toBeTruthy();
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

    // The month shows from the read of its own days; the list waits for the whole list.
    await user.click(screen.getByRole('tab', { name: 'agenda' }));
    const day = (await screen.findByTestId('agenda-view')).querySelector(`[data-day="${busyDay}"]`) as HTMLElement;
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
