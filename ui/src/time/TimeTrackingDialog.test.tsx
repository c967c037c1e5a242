// @vitest-environment happy-dom
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPatient, saveCompanyMetadata } from '../commands';
import { hostPerFile } from '../testing';
import { TimeTrackingDialog } from './TimeTrackingDialog';
import { localDateKey } from './timeMath';

const suite = hostPerFile();
afterEach(cleanup);

async function storedEntries(): Promise<
  { id: string; minutes: number; scope: string; companyName: string | null; personName: string | null; note: string }[]
> {
  const text = await readFile(join(suite.vaultPath, '_meta', 'time_tracking.json'), 'utf8');
  return (JSON.parse(text) as { entries: never[] }).entries;
}

describe('time tracking', () => {
  it('adds time for a company and a person, shows the totals, and deletes an entry', async () => {
    const { vaultPath } = suite;
    await saveCompanyMetadata({ metadata: { name: 'Acme BV' }, vaultPath });
    const folder = await createPatient({ name: 'Jan Jansen', dateOfBirth: '1980-02-03', vaultPath });
    const user = userEvent.setup();
    const onNotify = vi.fn();
    render(<TimeTrackingDialog isOpen vaultPath={vaultPath} onClose={() => {}} onNotify={onNotify} />);
    await screen.findByText('Nothing tracked yet — add your first entry above.');

    const addButton = screen.getByRole<HTMLButtonElement>('button', { name: 'Add time' });
    await user.click(screen.getByRole('button', { name: '45 min' }));
    await user.click(screen.getByRole('button', { name: 'A company' }));
    expect(addButton.disabled).toBe(true);
    await user.click(screen.getByRole('button', { name: /^Company\b/ }));
    await user.click(await screen.findByRole('option', { name: 'Acme BV' }));
    expect(addButton.disabled).toBe(false);
    await user.type(screen.getByPlaceholderText('What did you do?'), '  Workplace visit  {Enter}');
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Added 45 min', 'success'));
    expect(screen.getByLabelText<HTMLInputElement>('Minutes').value).toBe('');

    await user.type(screen.getByLabelText('Minutes'), '90');
    await user.click(screen.getByRole('button', { name: 'A person' }));
    // The persons are read once the person scope is chosen.
    await user.click(await screen.findByRole('button', { name: /^Person\b/ }));
    await user.click(await screen.findByRole('option', { name: 'Jan Jansen (1980-02-03)' }));
    await user.click(addButton);
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Added 1 h 30 min', 'success'));

    const recent = screen.getByTestId('recent');
    expect(within(recent).getByText('45 min — Acme BV')).toBeTruthy();
    expect(within(recent).getByText('1 h 30 min — Jan Jansen')).toBeTruthy();
    expect(within(recent).getByText(`${localDateKey(new Date())} · Workplace visit`)).toBeTruthy();
    expect(within(screen.getByTestId('total-Today')).getByText('2 h 15 min')).toBeTruthy();
    const month = within(screen.getByTestId('this-month'));
    expect(month.getByText('Jan Jansen')).toBeTruthy();
    expect(month.getByText('Acme BV')).toBeTruthy();

    const stored = await storedEntries();
    expect(stored.map((e) => [e.minutes, e.scope, e.companyName, e.personName, e.note])).toEqual([
      [45, 'company', 'Acme BV', null, 'Workplace visit'],
      [90, 'person', null, folder, ''],
    ]);

    await user.click(screen.getByRole('button', { name: `Delete 45 min on ${localDateKey(new Date())}` }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Time entry deleted', 'success'));
    expect(within(recent).queryByText('45 min — Acme BV')).toBeNull();
    expect(within(screen.getByTestId('total-Today')).getByText('1 h 30 min')).toBeTruthy();
    expect((await storedEntries()).map((e) => e.minutes)).toEqual([90]);
  });

  it('shows a log of years, loading meanwhile, with the newest entries wherever they stand in the file', async () => {
    const today = localDateKey(new Date());
    const dayKey = (daysAgo: number) => localDateKey(new Date(Date.now() - daysAgo * 86_400_000));
    const entry = (id: string, date: string, minutes: number, createdAt: number, note = '') => ({
      id,
      date,
      minutes,
      scope: 'company',
      companyName: 'Bakkerij De Korenaar',
      personName: null,
      note,
      createdAt,
    });
    // Three years of older entries, newest first as a long-kept log may stand, with one of today's
    // entries first and one last: the whole file has to come in for either to be counted.
    const older = Array.from({ length: 3300 }, (_, i) => entry(`time_old_${i}`, dayKey(40 + (i >> 2)), 30, 4000 - i));
    const entries = [
      entry('time_first', today, 20, 5000, 'Morning call'),
      ...older,
      entry('time_last', today, 25, 6000, 'Site visit'),
    ];
    await mkdir(join(suite.vaultPath, '_meta'), { recursive: true });
    await writeFile(join(suite.vaultPath, '_meta', 'time_tracking.json'), JSON.stringify({ entries }));

    render(<TimeTrackingDialog isOpen vaultPath={suite.vaultPath} onClose={() => {}} onNotify={() => {}} />);
    const recent = screen.getByTestId('recent');
    expect(within(recent).getByText('Loading…')).toBeTruthy();

    await within(recent).findByText(`${today} · Site visit`);
    const rows = within(recent).getAllByRole('listitem');
    expect(rows).toHaveLength(50);
    expect(rows[0].textContent).toContain('Site visit');
    expect(rows[1].textContent).toContain('Morning call');
    expect(rows[2].textContent).toContain(dayKey(40));
    expect(within(screen.getByTestId('total-Today')).getByText('45 min')).toBeTruthy();
  });
});
