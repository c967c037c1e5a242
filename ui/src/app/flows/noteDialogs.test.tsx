// @vitest-environment happy-dom
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { getAllCompanies, saveCompanyMetadata, savePatientMetadata } from '../../commands';
import { hostPerFile } from '../../testing';
import { AddReferralDialog } from '../AddReferralDialog';
import { AddTodoDialog } from '../AddTodoDialog';
import { insertReferral } from './referralText';

const suite = hostPerFile();
const todoFile = (person: string) => readFileSync(join(suite.vaultPath, person, 'todo.md'), 'utf8');

afterEach(cleanup);

describe('a referral line in the report text', () => {
  it.each([
    ['an empty report', '', '## Referrals\n- [ ] X\n'],
    ['text without a final line break', '# R\n\nBody', '# R\n\nBody\n\n## Referrals\n- [ ] X\n'],
    ['text ending in one line break', '# R\nBody\n', '# R\nBody\n\n## Referrals\n- [ ] X\n'],
    ['text ending in a blank line', '# R\n\n', '# R\n\n## Referrals\n- [ ] X\n'],
    [
      'a text with the heading',
      '# R\n## Referrals  \n- [ ] Old\n## Plan',
      '# R\n## Referrals  \n- [ ] X\n- [ ] Old\n## Plan',
    ],
  ])('goes into %s', (_, text, expected) => {
    expect(insertReferral(text, '- [ ] X')).toBe(expected);
  });
});

describe('adding a to-do', () => {
  it('writes the to-do with its source into the person’s todo.md', async () => {
    const person = 'Anna Berg (1980-01-01)';
    await savePatientMetadata({
      patient: person,
      metadata: { name: 'Anna Berg', date_of_birth: '1980-01-01' },
      vaultPath: suite.vaultPath,
    });
    const onAdded = vi.fn();
    const onClose = vi.fn();
    render(
      <AddTodoDialog
        isOpen
        vaultPath={suite.vaultPath}
        patientFolderName={person}
        source="Occupational Medicine / Episode_2026-01-05 / 20260105 Consultation.md"
        onClose={onClose}
        onAdded={onAdded}
      />,
    );
    const button = screen.getByRole('button', { name: 'Add to todo.md' });
    expect(button).toHaveProperty('disabled', true);
    await userEvent.type(
      screen.getByPlaceholderText('e.g. Request prior records from GP; book follow-up in 2 weeks'),
      '  Call the GP  {Enter}',
    );
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(onAdded).toHaveBeenCalled();
    const text = todoFile(person);
    expect(text).toContain('- [ ] Call the GP');
    expect(text).toContain('20260105 Consultation.md');
  });

  it('for a person removed from the vault says so and stays open, creating nothing', async () => {
    const person = 'Gone Person (1970-01-01)';
    const onClose = vi.fn();
    render(
      <AddTodoDialog
        isOpen
        vaultPath={suite.vaultPath}
        patientFolderName={person}
        onClose={onClose}
        onAdded={() => undefined}
      />,
    );
    await userEvent.type(
      screen.getByPlaceholderText('e.g. Request prior records from GP; book follow-up in 2 weeks'),
      'Call the GP{Enter}',
    );
    expect((await screen.findByRole('alert')).textContent).toBe(
      `The to-do could not be saved: Patient folder '${person}' not found`,
    );
    expect(onClose).not.toHaveBeenCalled();
    expect(existsSync(join(suite.vaultPath, person))).toBe(false);
  });

  it('without a person cannot submit and says why', () => {
    render(<AddTodoDialog isOpen vaultPath={suite.vaultPath} onClose={() => undefined} onAdded={() => undefined} />);
    expect(
      screen.getByText("Enter the person name + date of birth first — there's nowhere to save the to-do yet."),
    ).toBeTruthy();
  });
});

describe('adding a referral', () => {
  it('to an existing organisation with a chosen professional: the line names both and nothing new is created', async () => {
    const person = 'Kees Dam (1975-03-03)';
    await savePatientMetadata({
      patient: person,
      metadata: { name: 'Kees Dam', date_of_birth: '1975-03-03' },
      vaultPath: suite.vaultPath,
    });
    await saveCompanyMetadata({
      metadata: {
        name: 'Fysio Noord',
        organization_type: 'referral',
        professionals: [{ id: 'p1', name: 'Jan Wit', title: 'Physiotherapist' }],
      },
      vaultPath: suite.vaultPath,
    });
    const onConfirm = vi.fn();
    render(
      <AddReferralDialog
        isOpen
        vaultPath={suite.vaultPath}
        patientFolderName={person}
        source="src"
        onClose={() => undefined}
        onConfirm={onConfirm}
      />,
    );
    await userEvent.type(
      screen.getByPlaceholderText('e.g. Burnout, work-related; second opinion on lower back'),
      'Lower back',
    );
    const org = await screen.findByPlaceholderText('Pick a caregiver or type a new name');
    await userEvent.type(org, 'Fysio Noord');
    const select = await screen.findByRole('combobox', { name: /Specific professional/ });
    await userEvent.selectOptions(select, 'p1');
    expect(screen.queryByText('Will be added to the vault as a new Healthcare organisation.')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Add to session' }));
    await waitFor(() => expect(onConfirm).toHaveBeenCalledWith('- [ ] Lower back → **Fysio Noord** (Jan Wit)'));
    expect(todoFile(person)).toContain('Lower back → **Fysio Noord** (Jan Wit)');
    expect((await getAllCompanies({ vaultPath: suite.vaultPath })).map((c) => c.name)).toEqual(['Fysio Noord']);
  });

  it('to a new organisation creates it as a referral organisation; without a person only the report gets the line', async () => {
    const onConfirm = vi.fn();
    render(<AddReferralDialog isOpen vaultPath={suite.vaultPath} onClose={() => undefined} onConfirm={onConfirm} />);
    await userEvent.type(
      screen.getByPlaceholderText('e.g. Burnout, work-related; second opinion on lower back'),
      'Burnout',
    );
    const org = await screen.findByPlaceholderText('Pick a caregiver or type a new name');
    await userEvent.type(org, 'Praktijk Zuid');
    expect(screen.getByText('Will be added to the vault as a new Healthcare organisation.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add to session' }));
    await waitFor(() => expect(onConfirm).toHaveBeenCalledWith('- [ ] Burnout → **Praktijk Zuid**'));
    const made = (await getAllCompanies({ vaultPath: suite.vaultPath })).find((c) => c.name === 'Praktijk Zuid');
    expect(made?.organization_type).toBe('referral');
  });
});
