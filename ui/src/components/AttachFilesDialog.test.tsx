// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { VaultIndex } from '../commands';
import { setPrivacyMode } from '../foundation/privacyMode';
import { AttachFilesDialog } from './AttachFilesDialog';

afterEach(() => {
  cleanup();
  setPrivacyMode('protected');
});

const index: VaultIndex = {
  'Berg, Anna (1980-01-01)': {
    cases: [],
    companies: [],
    searchText: '',
    specialties: {
      'Occupational Medicine': { type: 'episodes', episodes: { 'Episode_2026-01-05': [], Legacy: [] } },
    },
  },
  'Jansen, Piet (1975-06-30)': {
    cases: [],
    companies: [],
    searchText: '',
    specialties: { 'Occupational Medicine': { type: 'episodes', episodes: { 'Episode_2025-11-20': [] } } },
  },
};
const specialties = [{ name: 'Occupational Medicine', hasEpisodes: true }];
const suggested = {
  patient: 'Berg, Anna (1980-01-01)',
  specialty: 'Occupational Medicine',
  episode: 'Episode_2026-01-05',
};
const paths = ['/home/a/letter.pdf', '/home/a/knee.dcm'];

function show(onConfirm: (...a: unknown[]) => void) {
  render(
    <AttachFilesDialog
      paths={paths}
      suggested={suggested}
      personSource={{ vaultPath: '', vaultIndex: index, indexFresh: true, personEntries: {} }}
      specialties={specialties}
      busy={false}
      onCancel={() => {}}
      onConfirm={onConfirm}
    />,
  );
}

describe('AttachFilesDialog', () => {
  it.each([
    { mode: 'open', tick: false, readText: false, sendAgreed: true },
    { mode: 'open', tick: true, readText: true, sendAgreed: true },
    { mode: 'protected', tick: false, readText: false, sendAgreed: false },
    { mode: 'protected', tick: true, readText: true, sendAgreed: true },
  ])(
    'in a $mode vault, reading ticked $tick: readText $readText, sending agreed $sendAgreed',
    async ({ mode, tick, readText, sendAgreed }) => {
      const user = userEvent.setup();
      setPrivacyMode(mode);
      const onConfirm = vi.fn();
      show(onConfirm);
      expect(screen.getByRole('dialog', { name: 'Attach 2 Files' })).toBeTruthy();
      expect(screen.queryByText(/This vault protects names/) !== null).toBe(mode === 'protected');
      if (tick) await user.click(screen.getByRole('checkbox'));
      await user.click(screen.getByRole('button', { name: 'Attach' }));
      expect(onConfirm).toHaveBeenCalledWith(
        [
          { path: '/home/a/letter.pdf', name: 'letter.pdf', extension: 'pdf', canExtractText: true, isImaging: false },
          { path: '/home/a/knee.dcm', name: 'knee.dcm', extension: 'dcm', canExtractText: false, isImaging: true },
        ],
        suggested,
        readText,
        sendAgreed,
      );
    },
  );

  it('needs an episode again after another person is chosen', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    show(onConfirm);
    await user.click(screen.getByRole('button', { name: /^Person\b/ }));
    await user.click(screen.getByRole('option', { name: 'Jansen, Piet (1975-06-30)' }));
    expect(screen.getByRole('button', { name: 'Attach' }).hasAttribute('disabled')).toBe(true);
    await user.click(screen.getByRole('button', { name: /^Domain\b/ }));
    await user.click(screen.getByRole('option', { name: 'Occupational Medicine' }));
    await user.click(screen.getByRole('button', { name: /^Episode\b/ }));
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Episode_2025-11-20']);
    await user.click(screen.getByRole('option', { name: 'Episode_2025-11-20' }));
    await user.click(screen.getByRole('button', { name: 'Attach' }));
    expect(onConfirm.mock.calls[0][1]).toEqual({
      patient: 'Jansen, Piet (1975-06-30)',
      specialty: 'Occupational Medicine',
      episode: 'Episode_2025-11-20',
    });
  });
});
