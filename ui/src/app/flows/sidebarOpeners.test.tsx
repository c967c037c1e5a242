// @vitest-environment happy-dom
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { saveEpisodeMetadata, savePatientMetadata, saveReport } from '../../commands';
import { hostPerFile } from '../../testing';
import { giveScrollAreasHeight } from '../../vault/fixtureVault';
import { App } from '../App';
import { questionContexts } from './questionContexts';

const suite = hostPerFile();
const DOMAIN = 'Occupational Medicine';
const PERSON = 'Mila Groen (1988-08-08)';
const LONER = 'Nora Wit (1999-09-09)';

beforeAll(async () => {
  giveScrollAreasHeight();
  const vaultPath = suite.vaultPath;
  await savePatientMetadata({
    patient: PERSON,
    metadata: { name: 'Mila Groen', first_name: 'Mila', last_name: 'Groen', date_of_birth: '1988-08-08' },
    vaultPath,
  });
  for (const episode of ['Episode_2025-01-10_2025-03-01', 'Episode_2026-02-01']) {
    await saveEpisodeMetadata({
      patient: PERSON,
      episode,
      specialty: DOMAIN,
      firstSickDayDate: episode.slice(8, 18),
      isPreventative: false,
      vaultPath,
    });
  }
  await saveReport({
    title: 't',
    content: '# Consultation\n\nLatest session.',
    reportType: 'consultation',
    patientName: PERSON,
    episodeName: 'Episode_2026-02-01',
    specialty: DOMAIN,
    vaultPath,
  });
  await savePatientMetadata({ patient: LONER, metadata: { name: 'Nora Wit', date_of_birth: '1999-09-09' }, vaultPath });
  writeFileSync(join(vaultPath, PERSON, 'todo.md'), '');
}, 30_000);
beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
  localStorage.setItem('mv_show_vault', 'true');
});
afterEach(cleanup);

const sidebar = () => within(screen.getByRole('complementary', { name: 'Vault' }));
const personRow = async (name: string) =>
  (await sidebar().findByText(name)).closest('[data-testid="person-node"]') as HTMLElement;
const overview = () => screen.queryByRole('dialog', { name: 'Person overview' });

describe('opening from the sidebar', () => {
  it('"Person overview" shows the latest open episode of the person; Escape closes it; a person without episodes opens nothing', async () => {
    render(<App />);
    await userEvent.click(within(await personRow('Mila Groen')).getByTitle('Person overview'));
    const dialog = await screen.findByRole('dialog', { name: 'Person overview' });
    await within(dialog).findByText(/Sick since 2026-02-01/);
    expect(within(dialog).queryByText('Report saved')).toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(overview()).toBeNull());

    // The overview is chosen and shown in the click's own update (as Mila's above), so once the
    // click has been handled a person without episodes has opened nothing.
    await userEvent.click(within(await personRow('Nora Wit')).getByTitle('Person overview'));
    expect(overview()).toBeNull();
  });

  it("an empty to-do file opens in the report panel as a fresh list with the person's name", async () => {
    render(<App />);
    await userEvent.click(await personRow('Mila Groen'));
    await userEvent.click(await sidebar().findByText('todo.md'));
    const panel = await screen.findByTestId('report-panel');
    await waitFor(() => expect(panel.textContent).toContain('# Todos - Mila Groen'));
    // The panel edits the file itself: its save is an update of todo.md.
    expect(within(panel).getByRole('button', { name: 'Update Report' })).toBeTruthy();
  });
});

describe('dossier questions asked from the sidebar', () => {
  it.each([
    {
      name: 'an episode',
      context: questionContexts.episode('A (1)', 'Episode_2026-02-01', '', DOMAIN),
      scope: { patient: 'A (1)', specialty: DOMAIN, episode: 'Episode_2026-02-01' },
      label: 'Episode 2026-02-01',
    },
    {
      name: 'a domain',
      context: questionContexts.specialty('Mila Groen (1988-08-08)', 'Neurology'),
      scope: { patient: 'Mila Groen (1988-08-08)', specialty: 'Neurology' },
      label: 'Neurology (Mila Groen)',
    },
    {
      name: 'a case',
      context: questionContexts.case('Mila Groen (1988-08-08)', 'c1'),
      scope: { patient: 'Mila Groen (1988-08-08)', caseId: 'c1' },
      label: 'Case (Mila Groen)',
    },
    {
      name: 'a company',
      context: questionContexts.company('Haven BV'),
      scope: { company: 'Haven BV' },
      label: 'Company: Haven BV',
    },
    {
      name: 'a department',
      context: questionContexts.department('Haven BV', 'Docks'),
      scope: { company: 'Haven BV', department: 'Docks', includeSubDepartments: true },
      label: 'Haven BV / Docks',
    },
  ])('for $name the scope and label are as shown', ({ context, scope, label }) => {
    expect(context).toEqual({ scope, scopeLabel: label });
  });
});
