// @vitest-environment happy-dom
import '../slowHost';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { getAllCompanies, getCompanyMetadata, saveCompanyMetadata } from '../../commands';
import { holdCommand, hostPerFile } from '../../testing';
import { CompanyEditorDialog } from './CompanyEditorDialog';

const suite = hostPerFile();
afterEach(cleanup);

describe('the company editor', () => {
  it('creates a healthcare organisation with a professional left without a name', async () => {
    const user = userEvent.setup();
    const onSave = vi.fn();
    const onClose = vi.fn();
    render(
      <CompanyEditorDialog
        isOpen
        company=""
        vaultPath={suite.vaultPath}
        onClose={onClose}
        onSave={onSave}
        professionTypes={['psychologist']}
      />,
    );
    await user.type(screen.getByPlaceholderText('Enter company name...'), 'Praktijk Zon');
    await user.click(screen.getByRole('radio', { name: /^Healthcare/ }));
    await user.click(screen.getByRole('button', { name: 'Add Professional' }));
    expect(screen.getAllByTestId('professional')).toHaveLength(1);
    await user.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    expect(onClose).toHaveBeenCalled();
    const saved = await getCompanyMetadata({ companyName: 'Praktijk Zon', vaultPath: suite.vaultPath });
    expect(saved.organization_type).toBe('referral');
    expect(saved.professionals).toHaveLength(1);
    expect(saved.professionals?.[0]?.name).toBe('');
    expect(saved.professionals?.[0]?.accepting_new_patients).toBe(true);
  });

  it('keeps a client deadline of 36.7 as 36 hours, takes no typing before the stored details are in, and refuses to save without changes', async () => {
    await saveCompanyMetadata({
      metadata: { name: 'Acme BV', organization_type: 'client', deadline_hours: 48 },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const release = holdCommand(suite.host.transport, 'get_company_metadata');
    try {
      render(
        <CompanyEditorDialog
          isOpen
          company="Acme BV"
          vaultPath={suite.vaultPath}
          onClose={() => {}}
          professionTypes={[]}
        />,
      );
      // While the details are read, what is typed would be replaced by them: the fields take none.
      const deadline = await screen.findByLabelText<HTMLInputElement>('Report Deadline (hours)');
      const rename = screen.getByRole('button', { name: 'Rename company' });
      expect([deadline, rename].map((c) => c.closest('fieldset')?.disabled)).toEqual([true, true]);
    } finally {
      release();
    }
    const deadline = await screen.findByDisplayValue<HTMLInputElement>('48');
    expect(deadline.closest('fieldset')?.disabled).toBe(false);
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Save' }).disabled).toBe(true);
    await user.clear(deadline);
    await user.type(deadline, '36.7');
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(async () =>
      expect((await getCompanyMetadata({ companyName: 'Acme BV', vaultPath: suite.vaultPath })).deadline_hours).toBe(
        36,
      ),
    );
  });

  it('renames a company only after confirmation', async () => {
    await saveCompanyMetadata({
      metadata: { name: 'Oud BV', organization_type: 'client' },
      vaultPath: suite.vaultPath,
    });
    const user = userEvent.setup();
    const onRename = vi.fn();
    render(
      <CompanyEditorDialog
        isOpen
        company="Oud BV"
        vaultPath={suite.vaultPath}
        onClose={() => {}}
        onRename={onRename}
        professionTypes={[]}
      />,
    );
    await user.click(await screen.findByRole('button', { name: 'Rename company' }));
    const input = screen.getByDisplayValue('Oud BV');
    await user.keyboard('{Enter}');
    expect(screen.queryByText('Rename Company?')).toBeNull();
    await user.clear(input);
    await user.type(input, 'Nieuw BV{Enter}');
    expect(screen.getByText('Rename Company?')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Rename' }));
    await waitFor(() => expect(onRename).toHaveBeenCalledWith('Oud BV', 'Nieuw BV'));
    const names = (await getAllCompanies({ vaultPath: suite.vaultPath })).map((c) => c.name);
    expect(names).toContain('Nieuw BV');
    expect(names).not.toContain('Oud BV');
  });
});
