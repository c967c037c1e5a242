// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { mkdirSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { hostPerFile } from '../testing';
import { getConsultationFiles, saveConsultationNote } from '../commands';
import { FilesView } from './FilesView';

const suite = hostPerFile();
afterEach(cleanup);
// The editor code is loaded on first use; loading it up front keeps the tests' waits short.
beforeAll(async () => {
  await import('./MarkdownEditorView');
}, 60_000);

const patient = 'Berg, Anna (1980-01-01)';
const specialty = 'Occupational Medicine';
const episode = 'Episode_2026-01-05';

async function sessionWithNote(consultation: string) {
  const { vaultPath } = suite;
  await saveConsultationNote({
    patient,
    specialty,
    episode,
    consultation,
    filename: '',
    title: 'Phone call with psychologist',
    content: 'Agreed on weekly sessions.',
    vaultPath,
  });
  writeFileSync(join(vaultPath, patient, specialty, episode, consultation, 'letter.pdf'), '%PDF-1.4');
}

describe('FilesView on a session folder', () => {
  it('lists the session files and opens a note with its title and text', async () => {
    const user = userEvent.setup();
    await sessionWithNote('Consultation_2026-03-02');
    render(
      <FilesView
        patient={patient}
        specialty={specialty}
        episode={episode}
        consultation="Consultation_2026-03-02"
        vaultPath={suite.vaultPath}
        onBack={() => {}}
        onRefreshVault={() => {}}
      />,
    );
    expect(screen.getByRole('heading', { name: 'Session 2026-03-02' })).toBeTruthy();
    const list = screen.getByRole('region', { name: 'Files' });
    await waitFor(() => expect(within(list).getAllByRole('listitem')).toHaveLength(2));
    const names = within(list)
      .getAllByRole('listitem')
      .map((li) => li.textContent);
    expect(names[0]).toMatch(/^\d{4}-\d{2}-\d{2}_\d{4}_phone-call-with-psychologist\.md$/);
    expect(names[1]).toBe('letter.pdf');

    await user.click(within(list).getByRole('button', { name: names[0] }));
    await waitFor(() =>
      expect(screen.getByRole<HTMLInputElement>('textbox', { name: 'Note title' }).value).toBe(
        'Phone call with psychologist',
      ),
    );
    await waitFor(() => expect(document.querySelector('.cm-content')?.textContent).toBe('Agreed on weekly sessions.'));
  });

  it('writes a new note into the session and lists it', async () => {
    const user = userEvent.setup();
    mkdirSync(join(suite.vaultPath, patient, specialty, episode, 'Consultation_2026-04-01'), { recursive: true });
    render(
      <FilesView
        patient={patient}
        specialty={specialty}
        episode={episode}
        consultation="Consultation_2026-04-01"
        vaultPath={suite.vaultPath}
        onBack={() => {}}
        onRefreshVault={() => {}}
      />,
    );
    await waitFor(() => expect(screen.getByText('No files yet.')).toBeTruthy());
    await user.click(screen.getByRole('button', { name: 'New note' }));
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(screen.getByText('Please enter a title for the note.')).toBeTruthy();
    await user.type(screen.getByRole('textbox', { name: 'Note title' }), '  Call employer  ');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    const list = screen.getByRole('region', { name: 'Files' });
    await waitFor(() => expect(within(list).getByText(/_call-employer\.md$/)).toBeTruthy());
  });

  it('changes the session date by renaming its folder and reports the new folder', async () => {
    const user = userEvent.setup();
    await sessionWithNote('Consultation_2026-03-05');
    const onConsultationRenamed = vi.fn();
    const onRefreshVault = vi.fn();
    render(
      <FilesView
        patient={patient}
        specialty={specialty}
        episode={episode}
        consultation="Consultation_2026-03-05"
        vaultPath={suite.vaultPath}
        onBack={() => {}}
        onRefreshVault={onRefreshVault}
        onConsultationRenamed={onConsultationRenamed}
      />,
    );
    const date = screen.getByLabelText('Session date');
    await user.clear(date);
    await user.type(date, '2026-03-09{Enter}');
    await waitFor(() => expect(onConsultationRenamed).toHaveBeenCalledWith('Consultation_2026-03-09'));
    expect(onRefreshVault).toHaveBeenCalled();
    const episodeDir = join(suite.vaultPath, patient, specialty, episode);
    expect(existsSync(join(episodeDir, 'Consultation_2026-03-05'))).toBe(false);
    const moved = await getConsultationFiles({
      patient,
      specialty,
      episode,
      consultation: 'Consultation_2026-03-09',
      vaultPath: suite.vaultPath,
    });
    expect(moved).toContain('letter.pdf');
  });

  it("shows the back end's refusal of a taken date", async () => {
    const user = userEvent.setup();
    await sessionWithNote('Consultation_2026-05-01');
    await sessionWithNote('Consultation_2026-05-02');
    const onConsultationRenamed = vi.fn();
    render(
      <FilesView
        patient={patient}
        specialty={specialty}
        episode={episode}
        consultation="Consultation_2026-05-01"
        vaultPath={suite.vaultPath}
        onBack={() => {}}
        onRefreshVault={() => {}}
        onConsultationRenamed={onConsultationRenamed}
      />,
    );
    const date = screen.getByLabelText('Session date');
    await user.clear(date);
    await user.type(date, '2026-05-02{Enter}');
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe(
        'A consultation for 2026-05-02 already exists in this episode',
      ),
    );
    expect(onConsultationRenamed).not.toHaveBeenCalled();
  });
});

describe('FilesView on a specialty folder', () => {
  it('lists the folder files and goes back', async () => {
    const user = userEvent.setup();
    const dir = join(suite.vaultPath, 'Jansen, Piet (1975-06-30)', specialty);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, '2026-02-01_referral.pdf'), 'x');
    writeFileSync(join(dir, '.hidden'), 'x');
    const onBack = vi.fn();
    render(
      <FilesView
        patient="Jansen, Piet (1975-06-30)"
        specialty={specialty}
        vaultPath={suite.vaultPath}
        onBack={onBack}
        onRefreshVault={() => {}}
      />,
    );
    const list = screen.getByRole('region', { name: 'Files' });
    await waitFor(() =>
      expect(
        within(list)
          .getAllByRole('listitem')
          .map((li) => li.textContent),
      ).toEqual(['2026-02-01_referral.pdf']),
    );
    expect(screen.queryByLabelText('Session date')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(onBack).toHaveBeenCalled();
  });
});
