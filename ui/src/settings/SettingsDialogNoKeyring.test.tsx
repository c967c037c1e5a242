// @vitest-environment happy-dom
import { CloudAccountPanel } from '../cloud/CloudAccountPanel';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, expect, it, vi } from 'vitest';
import { idleCloudCredit } from '../cloud/creditState.fixture';
import { hostPerFile, quietConsole } from '../testing';
import { SettingsDialog } from './SettingsDialog';

// A desktop without a credential store; the model list goes to a closed local port.
hostPerFile({ secrets: false, env: { MAVREL_HOST_ANTHROPIC_BASE: 'http://127.0.0.1:9' } });
afterEach(() => cleanup());

const cloud = idleCloudCredit();

it('a key that cannot be stored keeps the dialog open with the reason and saves nothing', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  quietConsole('warn'); // the model list cannot be fetched without a key
  const onSave = vi.fn();
  render(
    <SettingsDialog
      isOpen
      onClose={() => undefined}
      settings={{
        llm: {
          activeProfileId: 'default-anthropic',
          credentials: { anthropic: { apiKey: '' } },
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
      }}
      onSave={onSave}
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
    />,
  );
  const dialog = screen.getByTestId('settings-dialog');
  await userEvent.type(within(dialog).getByLabelText('Anthropic'), 'sk-ant-nowhere-to-go');
  await userEvent.click(within(dialog).getByRole('button', { name: 'Save Settings' }));
  const alert = await within(dialog).findByRole('alert');
  expect(alert.textContent).toMatch(/^Failed to store API keys: .*keyring/);
  expect(onSave).not.toHaveBeenCalled();
  await waitFor(() =>
    expect(within(dialog).getByRole('button', { name: 'Save Settings' })).toHaveProperty('disabled', false),
  );
}, 60_000);
