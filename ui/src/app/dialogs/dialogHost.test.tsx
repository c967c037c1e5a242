// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { hostPerFile } from '../../testing';
import { App } from '../App';

const suite = hostPerFile();

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('mv_vault_path', suite.vaultPath);
});
afterEach(cleanup);

describe('dialogs opened from the page', () => {
  it('"New Company" hands over to the editor of the company it created; Escape then leaves no dialog open', async () => {
    render(<App />);
    await userEvent.click(await screen.findByTitle('Add new company'));
    const prompt = await screen.findByRole('dialog', { name: 'New Company' });
    await userEvent.type(screen.getByPlaceholderText('e.g. Acme Corp'), 'Haven BV');
    await userEvent.click(screen.getByRole('button', { name: 'Create & Configure' }));

    await screen.findByRole('dialog', { name: 'Haven BV' });
    expect(prompt.isConnected).toBe(false);
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // Opened again, the prompt starts empty.
    await userEvent.click(screen.getByTitle('Add new company'));
    expect((screen.getByPlaceholderText('e.g. Acme Corp') as HTMLInputElement).value).toBe('');
  });
});
