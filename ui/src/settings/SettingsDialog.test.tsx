// @vitest-environment happy-dom
import { CloudAccountPanel } from '../cloud/CloudAccountPanel';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useEffect, useEffectEvent, useLayoutEffect, useState } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { getProviderApiKeys } from '../commands';
import { idleCloudCredit } from '../cloud/creditState.fixture';
import { useSettings, type UseSettingsResult } from '../hooks/useSettings';
import { startFakeServer, hostPerFile, type FakeServer } from '../testing';
import { SettingsDialog, type SettingsDialogValues } from './SettingsDialog';
import { scratchFolder } from '../testing/scratchFolder';

let anthropic: FakeServer;
beforeAll(async () => {
  anthropic = await startFakeServer({
    'GET /v1/models': {
      body: {
        data: [{ id: 'claude-opus-4-7', display_name: 'Claude Opus 4.7', created_at: '2026-01-01T00:00:00Z' }],
        has_more: false,
        last_id: 'claude-opus-4-7',
      },
    },
  });
});
afterAll(async () => {
  await anthropic.close();
});

// The model list of the Anthropic account comes from a fake; any other outside address fails
// at a closed local proxy.
const suite = hostPerFile(() => ({
  env: {
    MAVREL_HOST_ANTHROPIC_BASE: anthropic.url,
    https_proxy: 'http://127.0.0.1:9',
    HTTPS_PROXY: 'http://127.0.0.1:9',
    no_proxy: '127.0.0.1',
    NO_PROXY: '127.0.0.1',
  },
}));

const cloud = idleCloudCredit();

let latest: UseSettingsResult;
let saves = 0;

// The application's settings path in small: the hook's live values open the dialog, and the
// dialog's save goes through the hook's own save.
function Shell() {
  const s = useSettings();
  useLayoutEffect(() => {
    latest = s;
  });
  const [open, setOpen] = useState(false);
  // Each Save asks once; the save runs after the temp values it set are committed.
  const [saveRequests, setSaveRequests] = useState(0);
  const save = useEffectEvent(() => {
    void s.actions.saveSettings().then(() => {
      saves += 1;
      setOpen(false);
    });
  });
  useEffect(() => {
    if (saveRequests > 0) save();
  }, [saveRequests]);
  const onSave = (v: SettingsDialogValues) => {
    s.setTempLlmSettings(v.llm);
    s.setTempTranscriptionProvider(v.transcriptionProvider);
    s.setTempTranscriptionModel(v.transcriptionModel);
    s.setTempTranscriptionMaxFileSize(v.transcriptionMaxFileSize);
    s.setTempUseCaseMemory(v.useCaseMemory);
    s.setTempVaultPath(v.vaultPath);
    s.setTempPrivacyMode(v.privacyMode);
    setSaveRequests((n) => n + 1);
  };
  const {
    llm,
    transcriptionProvider,
    transcriptionModel,
    transcriptionMaxFileSize,
    useCaseMemory,
    privacyMode,
    vaultPath,
  } = s.settings;
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open settings
      </button>
      <SettingsDialog
        isOpen={open}
        onClose={() => setOpen(false)}
        settings={{
          llm,
          transcriptionProvider,
          transcriptionModel,
          transcriptionMaxFileSize,
          useCaseMemory,
          privacyMode,
          vaultPath,
        }}
        onSave={onSave}
        onOpenLibrary={() => undefined}
        appVersion="0.3.11"
        updateCheckStatus="error"
        updateCheckError="Updates come through the system's package manager"
        updateLastCheckedAt={null}
        updateAvailable={false}
        updateVersion={null}
        updating={false}
        onCheckForUpdate={() => undefined}
        onInstallUpdate={() => undefined}
        cloudPanel={<CloudAccountPanel cloud={cloud} />}
      />
    </>
  );
}

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? filesUnder(p) : [p];
  });
}

const dialogEl = () => screen.getByTestId('settings-dialog');
const KEY = 'sk-ant-api03-roundtrip-secret-0042';

beforeEach(() => {
  localStorage.clear();
  // An earlier run kept the cloud profile; the built-in profiles are added back on reading.
  localStorage.setItem(
    'mv_llm_settings',
    JSON.stringify({
      activeProfileId: 'default-mavrel-cloud',
      credentials: { 'mavrel-cloud': { apiKey: '', endpoint: '' }, ollama: { apiKey: 'http://localhost:11434' } },
      profiles: [
        {
          id: 'default-mavrel-cloud',
          name: 'Mavrel Cloud (Opus 5)',
          provider: 'mavrel-cloud',
          model: 'claude-opus-5',
          maxTokens: 16384,
          temperature: 0.4,
        },
      ],
    }),
  );
});
afterEach(() => cleanup());

describe('settings round trip through the dialog', () => {
  it('keeps a new profile and its key across a restart, the key only in the credential store', async () => {
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const d = dialogEl();

    await userEvent.click(within(d).getByRole('button', { name: 'Add Profile' }));
    const name = within(d).getByRole<HTMLInputElement>('textbox', { name: 'Profile Name' });
    expect(name.value).toBe('New Profile');
    // The new profile shows itself: the focus is in its name.
    expect(document.activeElement).toBe(name);
    await userEvent.clear(name);
    await userEvent.type(name, 'Final reports');
    await userEvent.type(within(d).getByLabelText('Anthropic'), KEY);

    suite.host.dialogs.answer('dialog:open', suite.vaultPath);
    await userEvent.click(within(d).getByRole('button', { name: 'Choose Folder' }));
    // A folder without a settings file asks whom the vault is for.
    const question = await screen.findByRole('alertdialog', { name: 'Who is this vault for?' });
    await userEvent.click(within(question).getByRole('button', { name: 'Protect names (recommended)' }));
    expect(within(d).getByTestId('vault-path').textContent).toBe(suite.vaultPath);

    await userEvent.click(within(d).getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(saves).toBe(1));
    await waitFor(() => expect(screen.queryByTestId('settings-dialog')).toBeNull());

    expect(await getProviderApiKeys()).toMatchObject({ anthropic: KEY });
    const text = readFileSync(join(suite.vaultPath, '_meta', 'settings.json'), 'utf8');
    const doc = JSON.parse(text) as {
      llm: { profiles: { name: string }[]; credentials: Record<string, { apiKey: string }> };
      privacyMode: string;
    };
    expect(doc.llm.profiles.map((p) => p.name)).toContain('Final reports');
    expect(doc.llm.credentials.anthropic.apiKey).toBe('');
    expect(doc.privacyMode).toBe('protected');
    for (const file of filesUnder(suite.vaultPath)) expect(readFileSync(file, 'utf8')).not.toContain(KEY);
    for (let i = 0; i < localStorage.length; i++) expect(localStorage.getItem(localStorage.key(i)!)).not.toContain(KEY);

    // The program starts again: the vault folder, the profile and the key come back.
    cleanup();
    await suite.host.restart();
    render(<Shell />);
    await waitFor(() => expect(latest.settings.llm.credentials.anthropic?.apiKey).toBe(KEY));
    await waitFor(() => expect(latest.settings.llm.profiles.map((p) => p.name)).toContain('Final reports'));
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    expect(within(dialogEl()).getByLabelText<HTMLInputElement>('Anthropic').value).toBe(KEY);
  }, 60_000);

  it('drops edits on Cancel and shows the saved values again', async () => {
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const before = within(dialogEl()).getAllByText(/^Edit$|^Collapse$/).length;
    await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Add Profile' }));
    expect(within(dialogEl()).getAllByText(/^Edit$|^Collapse$/).length).toBe(before + 1);
    await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Cancel' }));
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    expect(within(dialogEl()).getAllByText(/^Edit$|^Collapse$/).length).toBe(before);
    expect(within(dialogEl()).queryByText('New Profile')).toBeNull();
  }, 60_000);

  it('offers no delete on the active profile, and asks before sending text unprotected', async () => {
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const d = dialogEl();
    const active = within(d).getByTestId(`profile-${latest.settings.llm.activeProfileId}`);
    expect(within(active).queryByRole('button', { name: 'Delete profile' })).toBeNull();
    expect(within(active).getByText('Active')).toBeTruthy();

    await userEvent.click(within(d).getByRole('radio', { name: 'Send my text as it is' }));
    const confirm = await screen.findByRole('alertdialog', { name: 'Send text without protecting names?' });
    // Without a vault folder the choice lasts only until the program closes.
    if (latest.settings.vaultPath === '')
      expect(confirm.textContent).toContain('this choice lasts until the app closes.');
    expect(document.activeElement?.textContent).toBe('Cancel');
    await userEvent.click(within(confirm).getByRole('button', { name: 'Cancel' }));
    expect(within(d).getByRole<HTMLInputElement>('radio', { name: 'Protect names' }).checked).toBe(true);
    await userEvent.click(within(d).getByRole('radio', { name: 'Send my text as it is' }));
    await userEvent.click(
      within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Send as it is' }),
    );
    expect(within(d).getByRole<HTMLInputElement>('radio', { name: 'Send my text as it is' }).checked).toBe(true);
  });
});

describe('settings export and import', () => {
  const dir = scratchFolder('mv-settings-files-');

  it('exports profiles and transcription without credentials, memory or privacy', async () => {
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const d = dialogEl();
    // A cancelled save dialog writes nothing and says nothing.
    await userEvent.click(within(d).getByRole('button', { name: 'Export' }));
    await waitFor(() => expect(suite.host.dialogs.calls).toHaveLength(1));
    expect(within(d).queryByRole('status')).toBeNull();

    const target = join(dir, 'export.json');
    suite.host.dialogs.answer('dialog:save', target);
    await userEvent.click(within(d).getByRole('button', { name: 'Export' }));
    expect((await within(d).findByRole('status')).textContent).toBe('Settings exported successfully.');
    const options = suite.host.dialogs.calls[1].args.options as { defaultPath: string };
    expect(options.defaultPath).toMatch(/^mavrel-vault-settings-\d{4}-\d{2}-\d{2}\.json$/);
    const text = readFileSync(target, 'utf8');
    expect(text).toContain('\n  "llm": {');
    const doc = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(doc)).toEqual([
      'version',
      'timestamp',
      'llm',
      'transcriptionProvider',
      'transcriptionModel',
      'transcriptionMaxFileSize',
    ]);
    expect(Object.keys(doc.llm as object)).toEqual(['activeProfileId', 'profiles']);
  }, 60_000);

  it('imports a file with a byte-order mark after the overwrite confirmation', async () => {
    const file = join(dir, 'flat.json');
    writeFileSync(file, '\uFEFF{"provider":"groq","transcriptionMaxFileSize":20}', 'utf8');
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const d = dialogEl();
    suite.host.dialogs.answer('dialog:open', file);
    await userEvent.click(within(d).getByRole('button', { name: 'Import' }));
    const confirm = await screen.findByRole('alertdialog', { name: 'Import Settings' });
    expect(confirm.textContent).toContain(
      'Import technical settings? This will update your model profiles and transcription settings.',
    );
    await userEvent.click(within(confirm).getByRole('button', { name: 'Import' }));
    expect((await within(d).findByRole('status')).textContent).toBe("Settings loaded! Click 'Save Settings' to apply.");
    const imported = within(d).getByText('Imported (groq)').closest('[data-testid^="profile-"]') as HTMLElement;
    expect(within(imported).getByText('Active')).toBeTruthy();
    expect(within(imported).getByText('Groq · llama-3.3-70b-versatile · 8K tokens · temp 0.50')).toBeTruthy();
    expect(within(d).getByText('20MB')).toBeTruthy();
  }, 60_000);

  it('takes an import whose max file size is 0, skipping the zero and keeping the size shown', async () => {
    const file = join(dir, 'zero.json');
    writeFileSync(
      file,
      JSON.stringify({ provider: 'groq', transcriptionModel: 'transcribing_v2', transcriptionMaxFileSize: 0 }),
      'utf8',
    );
    render(<Shell />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    const d = dialogEl();
    const before = within(d).getByText(/^\d+MB$/).textContent;
    suite.host.dialogs.answer('dialog:open', file);
    await userEvent.click(within(d).getByRole('button', { name: 'Import' }));
    const confirm = await screen.findByRole('alertdialog', { name: 'Import Settings' });
    await userEvent.click(within(confirm).getByRole('button', { name: 'Import' }));
    expect((await within(d).findByRole('status')).textContent).toBe("Settings loaded! Click 'Save Settings' to apply.");
    expect(within(d).getByText('Imported (groq)')).toBeTruthy();
    expect(within(d).getByText(/^\d+MB$/).textContent).toBe(before);
  }, 60_000);

  it.each([
    [
      '{"provider":"openai"}',
      'Import error: Invalid provider "openai". Must be one of: groq, anthropic, ollama, mavrel-cloud.',
    ],
    ['[]', 'Import error: Invalid file: expected a JSON object'],
    [
      '{"llm":{"profiles":[{"id":"p","name":"P","provider":"groq","model":"m","maxTokens":1,"temperature":-1}]}}',
      'Import error: Invalid profile "P": temperature must be a non-negative number.',
    ],
  ])(
    'refuses %s',
    async (content, message) => {
      const file = join(dir, 'bad.json');
      writeFileSync(file, content, 'utf8');
      render(<Shell />);
      await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
      suite.host.dialogs.answer('dialog:open', file);
      await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Import' }));
      expect((await within(dialogEl()).findByRole('alert')).textContent).toBe(message);
      expect(screen.queryByRole('alertdialog')).toBeNull();
    },
    60_000,
  );

  it('a file that is not JSON ends in the import error banner', async () => {
    const file = join(dir, 'text.json');
    writeFileSync(file, 'not json at all', 'utf8');
    render(<Shell />);
    await act(async () => undefined);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    suite.host.dialogs.answer('dialog:open', file);
    await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Import' }));
    expect((await within(dialogEl()).findByRole('alert')).textContent).toMatch(/^Import error: /);
  });
});

// A caller that only takes the saved values, as the application's own save handler does.
function ValuesOnlyShell({ onSaved }: { onSaved: (v: SettingsDialogValues) => void }) {
  const [values, setValues] = useState<SettingsDialogValues>(() => ({
    llm: {
      activeProfileId: 'default-anthropic',
      credentials: { anthropic: { apiKey: '' }, ollama: { apiKey: 'http://localhost:11434' } },
      profiles: [
        {
          id: 'default-anthropic',
          name: 'Claude Opus 4.7',
          provider: 'anthropic',
          model: 'claude-opus-4-7',
          maxTokens: 128000,
          temperature: 0.4,
        },
      ],
    },
    transcriptionProvider: 'mavrel-cloud',
    transcriptionModel: 'transcribing_diarization',
    transcriptionMaxFileSize: 15,
    useCaseMemory: false,
    privacyMode: 'protected',
    vaultPath: '',
  }));
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open settings
      </button>
      <SettingsDialog
        isOpen={open}
        onClose={() => setOpen(false)}
        settings={values}
        onSave={(v) => {
          setValues(v);
          onSaved(v);
          setOpen(false);
        }}
        onOpenLibrary={() => undefined}
        appVersion="0.3.11"
        updateCheckStatus="idle"
        updateCheckError={null}
        updateLastCheckedAt={null}
        updateAvailable={false}
        updateVersion={null}
        updating={false}
        onCheckForUpdate={() => undefined}
        onInstallUpdate={() => undefined}
        cloudPanel={<CloudAccountPanel cloud={cloud} />}
      />
    </>
  );
}

describe('provider keys on Save Settings', () => {
  it('stores an entered key in the credential store and removes a cleared one, whatever the caller does', async () => {
    const saved: SettingsDialogValues[] = [];
    render(<ValuesOnlyShell onSaved={(v) => saved.push(v)} />);
    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    await userEvent.type(within(dialogEl()).getByLabelText('Anthropic'), KEY);
    await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].llm.credentials.anthropic.apiKey).toBe(KEY);
    expect(await getProviderApiKeys()).toMatchObject({ anthropic: KEY });

    await userEvent.click(screen.getByRole('button', { name: 'Open settings' }));
    await userEvent.clear(within(dialogEl()).getByLabelText('Anthropic'));
    await userEvent.click(within(dialogEl()).getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(saved).toHaveLength(2));
    expect(await getProviderApiKeys()).not.toHaveProperty('anthropic');
  }, 60_000);
});
