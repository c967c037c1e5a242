// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { saveSettings } from '../commands';
import { hostPerFile } from '../testing';
import { App } from './App';

const suite = hostPerFile();

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const badge = () => screen.getByTestId('privacy-badge');
const profileOptions = () =>
  within(screen.getByRole('combobox', { name: 'Switch active model profile' }))
    .getAllByRole('option')
    .map((o) => o.textContent);

describe('the header', () => {
  it('names the default vault and protects names there; without a key for the active profile the others read "(no key)"', async () => {
    render(<App />);
    expect(await screen.findByText('0.3.11')).toBeTruthy();
    expect(badge().textContent).toBe('Default vault');
    expect(badge().getAttribute('title')).toBe('This vault protects names before text is sent to the AI.');
    // The cloud profile is active and has no key yet.
    expect(profileOptions()).toEqual(['Llama 3 (Local) (no key)', 'Mavrel Cloud (Opus 5)']);
  });

  it('with a key for the active profile every profile shows its plain name, and a switch takes effect', async () => {
    localStorage.setItem(
      'mv_llm_settings',
      JSON.stringify({
        activeProfileId: 'default-ollama',
        profiles: [
          {
            id: 'default-mavrel-cloud',
            name: 'Mavrel Cloud (Opus 5)',
            provider: 'mavrel-cloud',
            model: 'claude-opus-5',
            maxTokens: 16384,
            temperature: 0.4,
          },
          {
            id: 'default-ollama',
            name: 'Llama 3 (Local)',
            provider: 'ollama',
            model: 'llama3',
            maxTokens: 4096,
            temperature: 0.7,
          },
        ],
        credentials: { ollama: { apiKey: 'http://127.0.0.1:9' } },
      }),
    );
    render(<App />);
    const select = await screen.findByRole<HTMLSelectElement>('combobox', { name: 'Switch active model profile' });
    expect(select.value).toBe('default-ollama');
    const names = [
      'Mavrel Cloud (Opus 5)',
      'Llama 3 (Local)',
      'Claude Opus 4.7',
      'Claude Opus 4.7 (1M context)',
      'Llama 3.3 70B (Groq)',
    ];
    expect(profileOptions()).toEqual(names);
    await userEvent.selectOptions(select, 'default-mavrel-cloud');
    await waitFor(() => expect(profileOptions()).toEqual(names.map((n, i) => (i === 0 ? n : `${n} (no key)`))));
  });

  it('a vault in the mode "open" shows its folder name in amber with the warning', async () => {
    await saveSettings({
      settingsData: JSON.stringify({ version: '2.0', privacyMode: 'open' }),
      vaultPath: suite.vaultPath,
    });
    localStorage.setItem('mv_vault_path', suite.vaultPath);
    render(<App />);
    const folder = suite.vaultPath.split('/').filter(Boolean).pop();
    await waitFor(() =>
      expect(badge().getAttribute('title')).toBe(
        'This vault sends text to the AI as-is — names are not protected. Change under Settings → Privacy.',
      ),
    );
    expect(badge().textContent).toBe(folder);
    expect(badge().className).toContain('amber');
  });
});
