// @vitest-environment happy-dom
import '../slowHost';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import {
  createPatient,
  getEpisodeMetadata,
  getVaultIndex,
  moveEpisode,
  saveEpisodeMetadata,
  saveReport,
} from '../../commands';
import type { VaultIndex } from '../../commands';
import { hostPerFile } from '../../testing';
import { EditEpisodeDialog } from './EditEpisodeDialog';
import { MoveDialog, type MoveChoice, type MoveTarget } from './MoveDialog';

const suite = hostPerFile();
afterEach(cleanup);
const OM = 'Occupational Medicine';

describe('the episode editor', () => {
  it('renames a closed episode to its new first sick day and keeps its end date', async () => {
    const person = await createPatient({ name: 'Eva Ros', dateOfBirth: '1982-02-02', vaultPath: suite.vaultPath });
    const episode = 'Episode_2025-01-01_2025-03-01';
    await saveReport({
      title: 'R',
      content: 'x',
      reportType: 'consultation',
      patientName: person,
      episodeName: episode,
      specialty: OM,
      vaultPath: suite.vaultPath,
    });
    await saveEpisodeMetadata({
      patient: person,
      episode,
      specialty: OM,
      firstSickDayDate: '2024-12-20',
      isPreventative: false,
      patientInfo: 'Werkt in de zorg',
      companyName: 'Acme',
      vaultPath: suite.vaultPath,
    });
    const onRenamed = vi.fn();
    const onSaved = vi.fn();
    const user = userEvent.setup();
    render(
      <EditEpisodeDialog
        isOpen
        target={{ patient: person, episode, specialty: OM }}
        vaultPath={suite.vaultPath}
        onClose={() => {}}
        onSaved={onSaved}
        onEpisodeRenamed={onRenamed}
      />,
    );
    const save = await screen.findByRole('button', { name: 'Save' });
    await waitFor(() => expect((save as HTMLButtonElement).disabled).toBe(false));
    await user.click(save);
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    const renamed = 'Episode_2024-12-20_2025-03-01';
    expect(onRenamed).toHaveBeenCalledWith(person, OM, episode, renamed);
    expect(existsSync(join(suite.vaultPath, person, OM, renamed))).toBe(true);
    expect(existsSync(join(suite.vaultPath, person, OM, episode))).toBe(false);
    const meta = await getEpisodeMetadata({
      patient: person,
      episode: renamed,
      specialty: OM,
      vaultPath: suite.vaultPath,
    });
    expect([meta?.first_sick_day_date, meta?.company_name, meta?.patient_info]).toEqual([
      '2024-12-20',
      'Acme',
      'Werkt in de zorg',
    ]);
  });
});

describe('the move dialog', () => {
  it('does not offer a report its own episode, and a person with one domain cannot move an episode', async () => {
    const index = {
      P: {
        cases: [],
        companies: [],
        searchText: '',
        specialties: { A: { type: 'episodes' as const, episodes: { E1: [], E2: [] } } },
      },
    };
    const user = userEvent.setup();
    const { unmount } = render(
      <MoveDialog
        isOpen
        onClose={() => {}}
        personEntry={index.P}
        onConfirm={() => {}}
        target={{ kind: 'report', patient: 'P', fromSpecialty: 'A', fromEpisode: 'E1', filename: 'r.md' }}
      />,
    );
    await user.selectOptions(screen.getByLabelText('Destination domain'), 'A');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      '— select domain —',
      'A',
      '— select episode —',
      'E2',
    ]);
    unmount();
    render(
      <MoveDialog
        isOpen
        onClose={() => {}}
        personEntry={index.P}
        onConfirm={() => {}}
        target={{ kind: 'episode', patient: 'P', fromSpecialty: 'A', episode: 'E1' }}
      />,
    );
    expect(screen.getByText('No other domains available for this person. Add one first.')).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Move' }).disabled).toBe(true);
  });

  it('keeps the chosen domain and an enabled Move after the back end refuses the move', async () => {
    const person = await createPatient({ name: 'Rik Hol', dateOfBirth: '1970-03-03', vaultPath: suite.vaultPath });
    const episode = 'Episode_2025-02-01';
    for (const specialty of [OM, 'Psychology']) {
      await saveReport({
        title: 'R',
        content: 'x',
        reportType: 'consultation',
        patientName: person,
        episodeName: episode,
        specialty,
        vaultPath: suite.vaultPath,
      });
    }
    const index: VaultIndex = await getVaultIndex({ vaultPath: suite.vaultPath });
    const refusals: string[] = [];
    function Host() {
      const [target, setTarget] = useState<MoveTarget | null>({
        kind: 'episode',
        patient: person,
        fromSpecialty: OM,
        episode,
      });
      const onConfirm = async (choice: MoveChoice) => {
        try {
          await moveEpisode({
            patient: person,
            fromSpecialty: OM,
            toSpecialty: choice.toSpecialty,
            episode,
            vaultPath: suite.vaultPath,
          });
          setTarget(null);
        } catch (e) {
          refusals.push(String(e));
        }
      };
      return (
        <MoveDialog
          isOpen={target !== null}
          onClose={() => setTarget(null)}
          target={target}
          personEntry={index[person]}
          onConfirm={onConfirm}
        />
      );
    }
    const user = userEvent.setup();
    render(<Host />);
    await user.selectOptions(screen.getByLabelText('Destination domain'), 'Psychology');
    await user.click(screen.getByRole('button', { name: 'Move' }));
    await waitFor(() => expect(refusals).toHaveLength(1));
    expect(screen.getByLabelText<HTMLSelectElement>('Destination domain').value).toBe('Psychology');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Move' }).disabled).toBe(false);
  });
});
