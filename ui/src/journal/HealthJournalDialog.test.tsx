// @vitest-environment happy-dom
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLayoutEffect, useState } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { TrackingFile } from '../commands';
import { hostPerFile } from '../testing';
import { HealthJournalDialog } from './HealthJournalDialog';
import { localDateKey } from './journalDates';
import type { JournalTarget, PendingAttachment } from './journalTypes';
import { scratchFolder } from '../testing/scratchFolder';

const suite = hostPerFile();
afterEach(cleanup);

const target: JournalTarget = {
  patient: 'Anna Berg (1980-01-01)',
  specialty: 'Occupational Medicine',
  episode: 'Episode_2026-01-05',
};
const episodeDir = () => join(suite.vaultPath, target.patient, target.specialty, target.episode);
const today = localDateKey(new Date());
const tomorrow = localDateKey(new Date(Date.now() + 86_400_000));

async function stored(): Promise<TrackingFile> {
  return JSON.parse(await readFile(join(episodeDir(), 'tracking.json'), 'utf8')) as TrackingFile;
}

let dropFile: (drop: PendingAttachment) => void = () => {};
function Harness({ onNotify }: { onNotify: (message: string, kind: string) => void }) {
  const [pending, setPending] = useState<PendingAttachment | null>(null);
  useLayoutEffect(() => {
    dropFile = (drop) => setPending(drop);
  });
  return (
    <HealthJournalDialog
      isOpen
      vaultPath={suite.vaultPath}
      target={target}
      pendingAttachment={pending}
      onAttachmentHandled={() => setPending(null)}
      onClose={() => {}}
      onNotify={onNotify}
    />
  );
}

beforeAll(async () => {
  await suite.host.call('save_report', {
    title: 'Intake',
    content: 'Body',
    reportType: 'consultation',
    patientName: target.patient,
    episodeName: target.episode,
    vaultPath: suite.vaultPath,
  });
});

describe('health journal', () => {
  it('shows only an explanation without an episode', () => {
    render(
      <HealthJournalDialog
        isOpen
        vaultPath={suite.vaultPath}
        target={null}
        pendingAttachment={null}
        onAttachmentHandled={() => {}}
        onClose={() => {}}
        onNotify={() => {}}
      />,
    );
    expect(screen.getByText('No episode selected.')).toBeTruthy();
    expect(screen.queryByRole('tab')).toBeNull();
  });

  it('keeps entries of every kind, a dropped file, a check-in and a medication change in tracking.json', async () => {
    const user = userEvent.setup();
    const onNotify = vi.fn();
    render(<Harness onNotify={onNotify} />);
    await screen.findByText('Nothing on the timeline yet.');

    // The seven kinds of the timeline, the appointment dated tomorrow.
    const kinds = [
      'Appointment',
      'Scan / imaging',
      'Test result',
      'Treatment',
      'Hospital stay',
      'Call / message',
      'Note',
    ];
    for (const label of kinds) {
      await user.click(screen.getByRole('button', { name: 'Add to the timeline' }));
      await user.click(screen.getByRole('button', { name: label }));
      if (label === 'Appointment') {
        fireEvent.change(screen.getByLabelText('Date'), { target: { value: tomorrow } });
        fireEvent.change(screen.getByLabelText('Time (optional)'), { target: { value: '09:30' } });
      }
      await user.type(screen.getByLabelText('What is it?'), `${label} entry`);
      await user.click(screen.getByRole('button', { name: 'Add' }));
      await waitFor(() => expect(screen.getByText(`${label} entry`)).toBeTruthy());
    }
    expect(onNotify).toHaveBeenCalledWith('Added to the timeline', 'success');
    expect(
      within(screen.getByTestId('next-up')).getByText('Appointment entry — Tomorrow at 09:30 (in 1 day)'),
    ).toBeTruthy();
    expect(within(screen.getByTestId('coming-up')).getByText('Tomorrow')).toBeTruthy();

    // Editing the appointment and clearing its time removes the time.
    const card = screen.getByText('Appointment entry').closest('[data-tracking-entry]') as HTMLElement;
    await user.click(within(card).getByRole('button', { name: 'Edit this entry' }));
    expect(screen.getByText('Kind: appointment')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Time (optional)'), { target: { value: '' } });
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Entry updated', 'success'));

    // A file dropped on the note, together with one that does not exist.
    const source = join(scratchFolder('journal-drop-'), 'scan-report.pdf');
    await writeFile(source, 'pdf bytes');
    const noteId = (screen.getByText('Note entry').closest('[data-tracking-entry]') as HTMLElement).dataset
      .trackingEntry!;
    act(() => dropFile({ entryId: noteId, paths: [source, '/nowhere/missing.pdf'] }));
    await waitFor(() =>
      expect(onNotify).toHaveBeenCalledWith(expect.stringMatching(/^Attached 1\. Problems: missing\.pdf: /), 'warning'),
    );
    act(() => dropFile({ entryId: noteId, paths: [source, '/nowhere/missing.pdf'] }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('That file is already attached to this entry', 'info'));
    act(() => dropFile({ entryId: 'trk_gone', paths: [source] }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('That timeline entry no longer exists', 'error'));

    // A question, answered without an answer.
    await user.click(screen.getByRole('tab', { name: 'Questions' }));
    await user.type(
      screen.getByPlaceholderText('Something to ask at the next appointment…'),
      'Can I work part-time?{Enter}',
    );
    await screen.findByText('To ask (1)');
    await user.click(screen.getByRole('button', { name: 'Answered' }));
    await screen.findByText('Answered (1)');
    expect(screen.getByText('No answer written down')).toBeTruthy();

    // A symptom check-in raising only fatigue.
    await user.click(screen.getByRole('tab', { name: 'Symptoms' }));
    expect(screen.getByText('No check-ins yet.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'How has this week been?' }));
    await user.click(screen.getByRole('button', { name: 'Fatigue: Moderate' }));
    await user.click(screen.getByRole('button', { name: 'Save check-in' }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Check-in saved', 'success'));
    expect(screen.getByText('Fatigue 2')).toBeTruthy();
    expect(within(screen.getByRole('table', { name: 'Over time' })).getByText('Fatigue')).toBeTruthy();
    expect(screen.getByText('Last check-in: today')).toBeTruthy();

    // The medication list, then a recorded stop for a medicine still on it.
    await user.click(screen.getByRole('tab', { name: 'Medications' }));
    expect(screen.getByText('This list has never been confirmed.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Edit the list' }));
    await user.click(screen.getByRole('button', { name: 'Add a medicine' }));
    await user.type(screen.getByLabelText('Medicine'), 'Metformin');
    await user.type(screen.getByLabelText('Dose'), '500 mg');
    await user.click(screen.getByRole('button', { name: "Save as today's list" }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Medication list confirmed', 'success'));
    expect(screen.getByText('Confirmed today.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Started, stopped or changed something' }));
    await user.click(screen.getByRole('button', { name: 'Stopped' }));
    await user.type(screen.getByLabelText('Medicine'), ' metformin ');
    await user.click(screen.getByRole('button', { name: 'Record it' }));
    await waitFor(() => expect(onNotify).toHaveBeenCalledWith('Change recorded', 'success'));
    expect(screen.getByRole('alert').textContent).toContain(
      'metformin — recorded as stopped, but still on the current list',
    );

    // Everything read back from the episode's tracking file.
    const file = await stored();
    expect(file.entries.map((e) => e.kind)).toEqual([
      'appointment',
      'scan',
      'result',
      'treatment',
      'admission',
      'call',
      'note',
      'question',
      'symptoms',
      'medication',
    ]);
    const byKind = Object.fromEntries(file.entries.map((e) => [e.kind, e]));
    expect(byKind.appointment).toMatchObject({ date: tomorrow, time: null, title: 'Appointment entry' });
    expect(byKind.note.attachments).toHaveLength(1);
    expect(await readdir(join(episodeDir(), 'Attachments'))).toEqual(byKind.note.attachments);
    expect(byKind.question).toMatchObject({
      date: today,
      title: 'Can I work part-time?',
      data: { answered: true, answer: '', category: 'General' },
    });
    const scores = (byKind.symptoms.data as { scores: Record<string, number> }).scores;
    expect(Object.keys(scores)).toHaveLength(12);
    expect(Object.entries(scores).filter(([, v]) => v > 0)).toEqual([['fatigue', 2]]);
    expect(byKind.medication).toMatchObject({
      title: 'Stopped metformin',
      data: { action: 'stopped', drug: 'metformin', dose: '' },
    });
    expect(file.medications).toMatchObject([{ name: 'Metformin', dose: '500 mg' }]);
    expect(file.medications[0].id).toMatch(/^med_/);
    expect(file.medicationsConfirmedAt).toBe(today);
  });

  it('keeps what is typed into a new entry when the day changes while it is open, its date moving on', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 11, 17, 23, 59) });
    try {
      const user = userEvent.setup();
      const view = render(<Harness onNotify={vi.fn()} />);
      await user.click(await screen.findByRole('button', { name: 'Add to the timeline' }));
      await user.type(screen.getByLabelText('What is it?'), 'Late call');
      expect(screen.getByLabelText<HTMLInputElement>('Date').value).toBe('2026-12-17');
      vi.setSystemTime(new Date(2026, 11, 18, 0, 1));
      view.rerender(<Harness onNotify={vi.fn()} />);
      expect(screen.getByLabelText<HTMLInputElement>('What is it?').value).toBe('Late call');
      expect(screen.getByLabelText<HTMLInputElement>('Date').value).toBe('2026-12-18');
      // A date picked stays what it is.
      fireEvent.change(screen.getByLabelText('Date'), { target: { value: '2026-12-20' } });
      vi.setSystemTime(new Date(2026, 11, 19, 0, 1));
      view.rerender(<Harness onNotify={vi.fn()} />);
      expect(screen.getByLabelText<HTMLInputElement>('Date').value).toBe('2026-12-20');
    } finally {
      vi.useRealTimers();
    }
  });
});
