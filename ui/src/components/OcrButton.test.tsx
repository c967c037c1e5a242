// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { isProtectedMode, setPrivacyMode } from '../foundation/privacyMode';
import { saveSettings } from '../commands';
import { hostPerFile } from '../testing';
import { OcrButton } from './OcrButton';

const suite = hostPerFile();
afterEach(() => {
  cleanup();
  localStorage.clear();
  setPrivacyMode('protected');
});

const fileDialogs = () => suite.host.dialogs.calls.filter((c) => c.cmd === 'dialog:open');

describe('OcrButton', () => {
  it('in a protected vault asks before a PDF is chosen and sent, and does nothing when refused', async () => {
    const user = userEvent.setup();
    setPrivacyMode('protected');
    const onOcred = vi.fn();
    render(<OcrButton onOcred={onOcred} />);
    await user.click(screen.getByRole('button', { name: 'OCR PDF' }));
    expect(screen.getByRole('alertdialog', { name: 'Send Document' })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(fileDialogs()).toHaveLength(0);

    await user.click(screen.getByRole('button', { name: 'OCR PDF' }));
    await user.click(screen.getByRole('button', { name: 'Choose PDF and send' }));
    await waitFor(() => expect(fileDialogs()).toHaveLength(1));
    expect(JSON.stringify(fileDialogs()[0].args)).toContain('Select a PDF to OCR');
    // the dialog was cancelled: nothing recognised
    expect(onOcred).not.toHaveBeenCalled();
  });

  it('in an open vault goes straight to the file dialog', async () => {
    const user = userEvent.setup();
    await saveSettings({ settingsData: JSON.stringify({ privacyMode: 'open' }), vaultPath: suite.vaultPath });
    localStorage.setItem('mv_vault_path', suite.vaultPath);
    render(<OcrButton onOcred={() => {}} compact />);
    // the vault's own setting decides
    await waitFor(() => expect(isProtectedMode()).toBe(false));
    await user.click(screen.getByRole('button', { name: 'OCR PDF' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    await waitFor(() => expect(fileDialogs()).toHaveLength(1));
  });
});
