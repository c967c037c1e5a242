// @vitest-environment happy-dom
import { readdir, readFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { getProviderApiKeys, loadSettings, saveSettings as saveSettingsCommand } from '../commands';
import { getPrivacyMode, setPrivacyMode } from '../foundation';
import { hostPerFile } from '../testing';
import { readImportedSettings } from '../foundation/settingsDocument';
import { useSettings } from './useSettings';

const suite = hostPerFile();

afterEach(() => localStorage.clear());

async function filesUnder(dir: string): Promise<string[]> {
  const out: string[] = [];
  for (const e of await readdir(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...(await filesUnder(p)));
    else out.push(p);
  }
  return out;
}

describe('settings', () => {
  it('saves the vault document with its fields and the vault privacy mode, and reads them back at start', async () => {
    const { vaultPath } = suite;
    localStorage.setItem('mv_vault_path', vaultPath);
    const { result, unmount } = renderHook(() => useSettings());
    act(() => {
      result.current.actions.openSettings();
      result.current.setTempTranscriptionModel('transcribing');
      result.current.setTempTranscriptionMaxFileSize(20);
      result.current.setTempUseCaseMemory(true);
      result.current.setTempPrivacyMode('open');
    });
    await act(() => result.current.actions.saveSettings());
    expect(result.current.saveError).toBeNull();
    expect(result.current.settings.privacyMode).toBe('open');
    expect(getPrivacyMode()).toBe('open');

    const doc = JSON.parse((await loadSettings({ vaultPath })) ?? 'null') as Record<string, unknown>;
    expect(doc).toMatchObject({
      version: '2.0',
      transcriptionProvider: 'mavrel-cloud',
      transcriptionModel: 'transcribing',
      transcriptionMaxFileSize: 20,
      useCaseMemory: true,
      privacyMode: 'open',
    });
    expect(doc.timestamp).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect((doc.llm as { activeProfileId: string }).activeProfileId).toBe('default-mavrel-cloud');
    unmount();

    // A new page on the same vault: the vault's document decides, the mode follows the vault.
    localStorage.clear();
    localStorage.setItem('mv_vault_path', vaultPath);
    const again = renderHook(() => useSettings());
    await waitFor(() => expect(again.result.current.settings.transcriptionModel).toBe('transcribing'), {
      timeout: 10_000,
    });
    await waitFor(() => expect(again.result.current.settings.privacyMode).toBe('open'), { timeout: 10_000 });
    expect(again.result.current.settings.useCaseMemory).toBe(true);
    expect(again.result.current.settings.transcriptionMaxFileSize).toBe(20);
    again.unmount();
  });

  it('protects names in a newly chosen vault until its document says exactly "open"', async () => {
    const open = join(suite.host.root, 'vault-open');
    const capital = join(suite.host.root, 'vault-capital');
    await mkdir(open);
    await mkdir(capital);
    await saveSettingsCommand({ settingsData: JSON.stringify({ privacyMode: 'open' }), vaultPath: open });
    await saveSettingsCommand({ settingsData: JSON.stringify({ privacyMode: 'Open' }), vaultPath: capital });

    const { result, unmount } = renderHook(() => useSettings());
    act(() => result.current.setVaultPath(open));
    expect(result.current.settings.privacyMode).toBe('protected');
    await waitFor(() => expect(result.current.settings.privacyMode).toBe('open'), { timeout: 10_000 });
    const capitalRead = suite.host.answered('load_settings');
    act(() => result.current.setVaultPath(capital));
    expect(result.current.settings.privacyMode).toBe('protected');
    // Once the vault's document has been read and applied: "Open" is not "open".
    await act(() => capitalRead);
    expect(result.current.settings.privacyMode).toBe('protected');
    expect(getPrivacyMode()).toBe('protected');
    unmount();
  });

  it('keeps provider keys in the credential store across a restart, never in local storage or the vault', async () => {
    const { vaultPath } = suite;
    const key = 'sk-ant-test-4242-secret';
    localStorage.setItem('mv_vault_path', vaultPath);
    const first = renderHook(() => useSettings());
    act(() => {
      first.result.current.actions.openSettings();
      const llm = first.result.current.tempSettings.llm;
      first.result.current.setTempLlmSettings({
        ...llm,
        credentials: { ...llm.credentials, anthropic: { apiKey: key } },
      });
    });
    await act(() => first.result.current.actions.saveSettings());
    expect(first.result.current.saveError).toBeNull();
    expect(first.result.current.settings.llm.credentials.anthropic.apiKey).toBe(key);
    first.unmount();

    expect(await getProviderApiKeys()).toMatchObject({ anthropic: key });
    for (let i = 0; i < localStorage.length; i++) {
      expect(localStorage.getItem(localStorage.key(i) ?? '')).not.toContain(key);
    }
    for (const file of await filesUnder(vaultPath)) expect(await readFile(file, 'utf8')).not.toContain(key);

    await suite.host.restart();
    const second = renderHook(() => useSettings());
    await waitFor(() => expect(second.result.current.settings.llm.credentials.anthropic?.apiKey).toBe(key), {
      timeout: 10_000,
    });
    second.unmount();
  });

  it('moves a key an earlier version left in local storage into the credential store', async () => {
    localStorage.setItem(
      'mv_llm_settings',
      JSON.stringify({
        activeProfileId: 'default-groq',
        credentials: { groq: { apiKey: 'gsk-left-behind' }, ollama: { apiKey: 'http://127.0.0.1:1' } },
        profiles: [
          { id: 'default-groq', name: 'Groq', provider: 'groq', model: 'm', maxTokens: 100, temperature: 0.5 },
        ],
      }),
    );
    const { result, unmount } = renderHook(() => useSettings());
    expect(result.current.settings.activeApiKey).toBe('gsk-left-behind');
    await waitFor(() => expect(localStorage.getItem('mv_llm_settings')).not.toContain('gsk-left-behind'), {
      timeout: 10_000,
    });
    expect(localStorage.getItem('mv_llm_settings')).toContain('http://127.0.0.1:1');
    expect(await getProviderApiKeys()).toMatchObject({ groq: 'gsk-left-behind' });
    unmount();
  });

  it('keeps the settings of the default vault when no vault path is set, and shows its stored mode', async () => {
    const first = renderHook(() => useSettings());
    act(() => {
      first.result.current.actions.openSettings();
      first.result.current.setTempPrivacyMode('open');
    });
    await act(() => first.result.current.actions.saveSettings());
    expect(first.result.current.saveError).toBeNull();
    const doc = JSON.parse((await loadSettings({ vaultPath: null })) ?? 'null') as Record<string, unknown>;
    expect(doc.privacyMode).toBe('open');

    // Another instance on the same vault (a recognition button makes its own) leaves the mode as it is.
    const secondRead = suite.host.answered('load_settings');
    const second = renderHook(() => useSettings());
    expect(second.result.current.settings.privacyMode).toBe('open');
    await act(() => secondRead);
    expect(getPrivacyMode()).toBe('open');
    second.unmount();

    // Leaving for another vault protects; coming back to the default vault reads its "open" again.
    act(() => first.result.current.setVaultPath(suite.vaultPath));
    expect(getPrivacyMode()).toBe('protected');
    act(() => first.result.current.setVaultPath(''));
    expect(first.result.current.settings.privacyMode).toBe('protected');
    await waitFor(() => expect(first.result.current.settings.privacyMode).toBe('open'), { timeout: 10_000 });
    expect(getPrivacyMode()).toBe('open');

    // A page started with the mode protected takes the default vault's stored mode from its document.
    setPrivacyMode('protected');
    const third = renderHook(() => useSettings());
    await waitFor(() => expect(third.result.current.settings.privacyMode).toBe('open'), { timeout: 10_000 });
    first.unmount();
    third.unmount();
  });
});

describe('settings import checks', () => {
  const id = () => 'new-id';
  it.each([
    ['[]', 'Invalid file: expected a JSON object'],
    ['{"llm":{"profiles":[]}}', 'Invalid import: llm.profiles must be a non-empty array.'],
    [
      '{"llm":{"profiles":[{"id":"a","name":"A","provider":"openai","model":"m","maxTokens":1,"temperature":0}]}}',
      'Invalid profile "A": provider must be one of groq, anthropic, ollama, mavrel-cloud.',
    ],
    [
      '{"llm":{"profiles":[{"id":"a","name":"A","provider":"groq","model":"m","maxTokens":0,"temperature":0}]}}',
      'Invalid profile "A": maxTokens must be a positive number.',
    ],
    ['{"transcriptionMaxFileSize":30}', 'Invalid transcription max file size: must be a number between 1 and 25.'],
    ['{"provider":"x"}', 'Invalid provider "x". Must be one of: groq, anthropic, ollama, mavrel-cloud.'],
  ])('%s is refused', (text, message) => {
    expect(() => readImportedSettings(text, id)).toThrow(message);
  });

  it('skips a max file size of 0 and takes the rest of the file', () => {
    const r = readImportedSettings('{"transcriptionModel":"m2","transcriptionMaxFileSize":0}', id);
    expect(r).toEqual({ transcriptionModel: 'm2' });
  });

  it('reads a flat file with a byte-order mark and turns temperature 0 into 1', () => {
    const r = readImportedSettings('\uFEFF{"provider":"anthropic","temperature":0}', id);
    expect(r.flatProfile).toEqual({
      id: 'new-id',
      name: 'Imported (anthropic)',
      provider: 'anthropic',
      model: 'llama-3.3-70b-versatile',
      maxTokens: 128000,
      temperature: 1,
    });
  });
});
