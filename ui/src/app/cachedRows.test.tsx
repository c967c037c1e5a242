// @vitest-environment happy-dom
import '../vault/slowHost';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { getCachedVaultPersons, getVaultPersons, saveReport } from '../commands';
import { AttachFilesDialog } from '../components';
import { setTransport } from '../shell';
import { hostPerFile } from '../testing';
import { giveScrollAreasHeight } from '../vault/fixtureVault';
import { App } from './App';

// The page started on a vault whose cached rows are shown while its fresh read has not answered
// (a large vault, a slow share): the views that act on a person's domains read them fresh.

const suite = hostPerFile();
const PERSON = 'Lotte Smit (1984-04-04)';
const OM = 'Occupational Medicine';
const PSY = 'Psychology';

beforeAll(async () => {
  giveScrollAreasHeight();
  for (const [specialty, episodeName] of [
    [OM, 'Episode_2026-01-10'],
    [PSY, 'Episode_2026-02-20'],
  ]) {
    await saveReport({
      title: 'Intake',
      content: 'x',
      reportType: 'consultation',
      patientName: PERSON,
      episodeName,
      specialty,
      vaultPath: suite.vaultPath,
    });
  }
  // The read that leaves the cached rows for the next start.
  await getVaultPersons({ vaultPath: suite.vaultPath });
  // The fresh read of every start here never answers.
  const host = suite.host.transport;
  setTransport({
    call: (cmd, args) => (cmd === 'get_vault_persons' ? new Promise<never>(() => {}) : host.call(cmd, args)),
  });
}, 30_000);
afterAll(() => setTransport(suite.host.transport));
afterEach(cleanup);

async function startOnCachedRows() {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
  localStorage.setItem('mv_show_vault', 'true');
  render(<App />);
  const row = await screen.findByText('Lotte Smit', { selector: '[data-testid="person-node"] *' });
  return row.closest('[data-testid="person-node"]') as HTMLElement;
}

async function chooseAction(row: HTMLElement, label: string) {
  const user = userEvent.setup();
  await user.click(within(row).getByRole('button', { name: 'Actions' }));
  await user.click(await screen.findByRole('menuitem', { name: label }));
}

describe('before the fresh read, on the cached rows', () => {
  it('Add Domain greys out the domains the person has', async () => {
    const row = await startOnCachedRows();
    await chooseAction(row, 'Add Domain');
    const dialog = await screen.findByRole('dialog', { name: 'Add Domain' });
    const greyed = (name: string) =>
      within(dialog)
        .getByText(new RegExp(`^(★ )?${name}$`))
        .closest('button')
        ?.getAttribute('aria-disabled');
    await waitFor(() => expect(within(dialog).getAllByText('already exists')).toHaveLength(2));
    expect(greyed(OM)).toBe('true');
    expect(greyed(PSY)).toBe('true');
    expect(greyed('Physiotherapy')).toBe('false');
  });

  it("Person overview opens on the person's latest episode", async () => {
    const row = await startOnCachedRows();
    await userEvent.setup().click(within(row).getByTitle('Person overview'));
    expect(await screen.findByRole('dialog', { name: 'Person overview' })).toBeTruthy();
  });

  it("the move and linked-episodes dialogs offer the person's other domains", async () => {
    const user = userEvent.setup();
    const row = await startOnCachedRows();
    await user.click(row);
    const domain = await screen.findByText(OM, { selector: '[data-testid="specialty-node"] *' });
    await user.click(domain);
    const episode = (
      await screen.findByText('Episode 2026-01-10', {
        selector: '[data-testid="episode-node"] *',
      })
    ).closest('[data-testid="episode-node"]') as HTMLElement;

    await chooseAction(episode, 'Move to…');
    const move = await screen.findByRole('dialog', { name: 'Move Episode' });
    const select = await within(move).findByLabelText('Destination domain');
    expect(
      within(select)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['— select domain —', PSY]);
    await user.click(within(move).getByRole('button', { name: 'Cancel' }));

    await chooseAction(episode, 'Linked Episodes');
    const links = await screen.findByRole('dialog', { name: 'Linked Episodes' });
    await waitFor(() => expect(within(links).queryByText('Loading…')).toBeNull());
    expect(within(links).queryByText(/No other episodes available/)).toBeNull();
    expect(within(links).getByRole('option', { name: PSY })).toBeTruthy();
  });

  it('the attach-files dialog offers the domains of the person dropped on', async () => {
    const cached = (await getCachedVaultPersons({ vaultPath: suite.vaultPath }))!;
    expect(cached[PERSON].specialties).toEqual({});
    render(
      <AttachFilesDialog
        paths={['/home/a/letter.pdf']}
        suggested={{ patient: PERSON, specialty: PSY, episode: 'Episode_2026-02-20' }}
        personSource={{ vaultPath: suite.vaultPath, vaultIndex: cached, indexFresh: false, personEntries: {} }}
        specialties={[{ name: OM }, { name: PSY }]}
        busy={false}
        onCancel={() => {}}
        onConfirm={() => {}}
      />,
    );
    const attach = screen.getByRole<HTMLButtonElement>('button', { name: 'Attach' });
    await waitFor(() => expect(attach.disabled).toBe(false));
    await userEvent.setup().click(screen.getByRole('button', { name: `Domain ${PSY}` }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(expect.arrayContaining([OM, PSY]));
  });
});
