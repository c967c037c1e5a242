// @vitest-environment happy-dom
import '../slowHost';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import {
  createPatient,
  renamePatient,
  getCompanyMetadata,
  getPatientMetadata,
  saveCompanyMetadata,
  savePatientMetadata,
} from '../../commands';
import { holdCommand, hostPerFile } from '../../testing';
import { PersonEditorDialog } from './PersonEditorDialog';

const suite = hostPerFile();
afterEach(cleanup);

const open = (patient: string, onSave = vi.fn(), onClose = vi.fn()) => {
  render(
    <PersonEditorDialog
      isOpen
      patient={patient}
      vaultPath={suite.vaultPath}
      onClose={onClose}
      onSave={onSave}
      professionTypes={['psychologist']}
    />,
  );
  return { onSave, onClose };
};

describe('the person editor', () => {
  it('renames the folder when the first name changes and saves the record under the new folder', async () => {
    const folder = await createPatient({ name: 'Jan Smit', dateOfBirth: '1970-04-04', vaultPath: suite.vaultPath });
    const meta = await getPatientMetadata({ patient: folder, vaultPath: suite.vaultPath });
    await savePatientMetadata({
      patient: folder,
      metadata: { ...meta, first_name: 'Jan', last_name: 'Smit', phone: '010-1' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const { onSave, onClose } = open(folder);
    const first = await screen.findByDisplayValue('Jan');
    await user.clear(first);
    await user.type(first, 'Johan');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onSave).toHaveBeenCalledWith('Johan Smit (1970-04-04)'));
    expect(onClose).toHaveBeenCalled();
    expect(existsSync(join(suite.vaultPath, folder))).toBe(false);
    const md = await readFile(join(suite.vaultPath, 'Johan Smit (1970-04-04)', 'person.md'), 'utf8');
    expect(md).toContain('name: Johan Smit');
    expect(md).toContain('first_name: Johan');
    expect(md).toContain('phone: 010-1');
  });

  it('takes no typing before the stored record is in, which would replace it', async () => {
    const folder = await createPatient({ name: 'Pia Wit', dateOfBirth: '1980-02-02', vaultPath: suite.vaultPath });
    const release = holdCommand(suite.host.transport, 'get_patient_metadata');
    try {
      open(folder);
      const born = await screen.findByLabelText<HTMLInputElement>(/^Date of Birth/);
      expect([born.value, born.closest('fieldset')?.disabled]).toEqual(['', true]);
    } finally {
      release();
    }
    const born = await screen.findByDisplayValue<HTMLInputElement>('1980-02-02');
    expect(born.closest('fieldset')?.disabled).toBe(false);
  });

  it('takes the date of birth from the record when the folder name carries none', async () => {
    const made = await createPatient({ name: 'Kees Bos', dateOfBirth: '1960-06-06', vaultPath: suite.vaultPath });
    await renamePatient({ oldName: made, newName: 'Kees Bos', vaultPath: suite.vaultPath });
    const meta = await getPatientMetadata({ patient: 'Kees Bos', vaultPath: suite.vaultPath });
    await savePatientMetadata({
      patient: 'Kees Bos',
      metadata: { ...meta, first_name: 'Kees', last_name: 'Bos' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const { onSave } = open('Kees Bos');
    expect(await screen.findByDisplayValue('1960-06-06')).toBeTruthy();
    await user.type(screen.getByLabelText('Partner Name'), 'Ria');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onSave).toHaveBeenCalledWith('Kees Bos (1960-06-06)'));
    const saved = await getPatientMetadata({ patient: 'Kees Bos (1960-06-06)', vaultPath: suite.vaultPath });
    expect([saved.date_of_birth, saved.partner_name]).toEqual(['1960-06-06', 'Ria']);
  });

  it('creates a new person and merges the form onto the created record, staying open on it', async () => {
    await saveCompanyMetadata({
      metadata: { name: 'Zorg BV', organization_type: 'client' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const { onSave, onClose } = open('');
    await user.type(screen.getByLabelText(/^First Name/), 'Lies');
    await user.type(screen.getByLabelText(/^Last Name/), 'Vink');
    await user.type(screen.getByLabelText(/^Date of Birth/), '1985-03-03');
    await user.type(screen.getByLabelText('Mobile'), '06-123');
    await waitFor(() => expect(screen.getByRole('option', { name: 'Zorg BV (client)' })).toBeTruthy());
    await user.selectOptions(screen.getByLabelText('— Add organisation —'), 'Zorg BV');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(onSave).toHaveBeenCalledWith('Lies Vink (1985-03-03)'));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByDisplayValue('Lies Vink (1985-03-03)')).toBeTruthy();
    const saved = await getPatientMetadata({ patient: 'Lies Vink (1985-03-03)', vaultPath: suite.vaultPath });
    expect(saved.person_id).toMatch(/^[0-9a-f-]{36}$/);
    expect(saved.mobile).toBe('06-123');
    expect(saved.companies).toEqual([
      expect.objectContaining({ name: 'Zorg BV', active: true, relationship: 'employed' }),
    ]);
  });

  it('asks about a likely duplicate, and Cancel saves nothing', async () => {
    await createPatient({ name: 'Piet Dekker', dateOfBirth: '1950-01-01', vaultPath: suite.vaultPath }).then(
      async (f) => {
        const m = await getPatientMetadata({ patient: f, vaultPath: suite.vaultPath });
        await savePatientMetadata({ patient: f, metadata: { ...m, last_name: 'Dekker' }, vaultPath: suite.vaultPath });
      },
    );
    const before = await readdir(suite.vaultPath);
    const user = userEvent.setup();
    const { onSave } = open('');
    await user.type(screen.getByLabelText(/^First Name/), 'Paul');
    await user.type(screen.getByLabelText(/^Last Name/), 'dekker ');
    await user.type(screen.getByLabelText(/^Date of Birth/), '1950-01-01');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    const dialog = await screen.findByRole('alertdialog');
    expect(within(dialog).getByText(/Piet Dekker \(1950-01-01\)/).textContent).toContain(
      '  - Piet Dekker (1950-01-01)',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(onSave).not.toHaveBeenCalled();
    expect(await readdir(suite.vaultPath)).toEqual(before);
  });

  it('of two editors on one person the second Save is refused, and the first edit stays', async () => {
    const folder = await createPatient({ name: 'Lea Dijk', dateOfBirth: '1981-01-01', vaultPath: suite.vaultPath });
    const meta = await getPatientMetadata({ patient: folder, vaultPath: suite.vaultPath });
    await savePatientMetadata({
      patient: folder,
      metadata: { ...meta, first_name: 'Lea', last_name: 'Dijk' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const first = open(folder);
    const second = open(folder);
    await waitFor(() => expect(screen.getAllByLabelText('Partner Name')).toHaveLength(2));
    await waitFor(() => expect(screen.getAllByDisplayValue('Lea')).toHaveLength(2));
    const [a, b] = screen.getAllByRole('dialog');
    await user.type(within(a).getByLabelText('Partner Name'), 'Bram');
    await user.click(within(a).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(first.onSave).toHaveBeenCalledWith(folder));

    await user.type(within(b).getByLabelText('Home Phone'), '020-7');
    await user.click(within(b).getByRole('button', { name: 'Save' }));
    expect(
      await within(b).findByText(
        'Failed to save person details: This record was changed elsewhere since you opened it. Reopen it to see the changes.',
      ),
    ).toBeTruthy();
    expect(second.onSave).not.toHaveBeenCalled();
    const saved = await getPatientMetadata({ patient: folder, vaultPath: suite.vaultPath });
    expect([saved.partner_name, saved.phone ?? null]).toEqual(['Bram', null]);
  });

  it('shows a failed read and offers no Save over the record', async () => {
    const folder = 'Unreadable (1990-02-02)';
    await mkdir(join(suite.vaultPath, folder), { recursive: true });
    const text = '---\nname: [unclosed\n---\n\nKeep me\n';
    await writeFile(join(suite.vaultPath, folder, 'person.md'), text);
    open(folder);
    expect(await screen.findByText(/^Failed to load person details: /)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Save' })).toBeNull();
    expect(await readFile(join(suite.vaultPath, folder, 'person.md'), 'utf8')).toBe(text);
  });

  it('requires both names, and a date of birth for a client', async () => {
    const user = userEvent.setup();
    open('');
    await user.type(screen.getByLabelText(/^First Name/), 'Sam');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByText('First name and last name are required.')).toBeTruthy();
    await user.type(screen.getByLabelText(/^Last Name/), 'Berg');
    await user.click(screen.getByRole('button', { name: 'Create' }));
    expect(screen.getByText('Date of birth is required for clients.')).toBeTruthy();
  });

  it('links a new caregiver organisation with a new professional through both ids', async () => {
    const folder = await createPatient({ name: 'Mia Kok', dateOfBirth: '1999-09-09', vaultPath: suite.vaultPath });
    const m = await getPatientMetadata({ patient: folder, vaultPath: suite.vaultPath });
    await savePatientMetadata({
      patient: folder,
      metadata: { ...m, first_name: 'Mia', last_name: 'Kok' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const { onSave } = open(folder);
    await screen.findByDisplayValue('Mia');
    await user.type(screen.getByPlaceholderText('Caregiver organisation'), 'Fysio Noord');
    expect(screen.getByText('New caregiver organisation — will be created.')).toBeTruthy();
    await user.type(screen.getByPlaceholderText('Professional (optional)'), 'Tom Wit');
    await user.click(screen.getByRole('button', { name: 'Add linked professional' }));
    await waitFor(() => expect(screen.getByTestId('treater').textContent).toBe('Tom Wit @ Fysio Noord'));
    const org = await getCompanyMetadata({ companyName: 'Fysio Noord', vaultPath: suite.vaultPath });
    expect(org.organization_type).toBe('referral');
    const pro = org.professionals?.find((p) => p.name === 'Tom Wit');
    expect(pro).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    const saved = await getPatientMetadata({ patient: folder, vaultPath: suite.vaultPath });
    expect(saved.treaters).toEqual([
      { organization: 'Fysio Noord', professional_id: pro?.id, professional_name: 'Tom Wit' },
    ]);
  });
});
