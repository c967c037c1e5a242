import { saveSettings } from '../commands';
import { dialog } from '../shell';
import { storeLlmSettings } from '../foundation/profiles';
import { writeStored } from '../foundation/storage';
import { storageKeys } from '../foundation/storageKeys';
import { vaultPathArg } from '../foundation/vaultPathArg';
import type { UseSettingsResult } from '../hooks/useSettings';
import type { SettingsForModal } from './types';

// Saving the settings dialog's settings, and choosing the vault folder from the sidebar.
export function useSettingsActions(settings: UseSettingsResult, onSaved: () => void) {
  // Settings saved in the dialog; the vault's settings document is written on the default vault
  // (an empty path) as on a chosen folder.
  const onSaveSettings = async (next: SettingsForModal) => {
    try {
      const document = {
        version: '2.0',
        timestamp: new Date().toISOString(),
        llm: next.llm,
        transcriptionProvider: next.transcriptionProvider,
        transcriptionModel: next.transcriptionModel,
        transcriptionMaxFileSize: next.transcriptionMaxFileSize,
        useCaseMemory: next.useCaseMemory,
        privacyMode: next.privacyMode,
      };
      await saveSettings({ settingsData: JSON.stringify(document), vaultPath: vaultPathArg(next.vaultPath) });
    } catch (e) {
      console.error('[Settings] Failed to save to vault file:', e);
    }
    settings.setLlmSettings(next.llm);
    settings.setTranscriptionProvider(next.transcriptionProvider);
    settings.setTranscriptionModel(next.transcriptionModel);
    settings.setTranscriptionMaxFileSize(next.transcriptionMaxFileSize);
    settings.setUseCaseMemory(next.useCaseMemory);
    settings.applyPrivacyModeSetting(next.privacyMode);
    settings.setVaultPath(next.vaultPath);
    storeLlmSettings(next.llm);
    writeStored(storageKeys.TRANSCRIPTION_PROVIDER, next.transcriptionProvider);
    writeStored(storageKeys.TRANSCRIPTION_MODEL, next.transcriptionModel);
    writeStored(storageKeys.MAX_FILE_SIZE, String(next.transcriptionMaxFileSize));
    writeStored(storageKeys.USE_CASE_MEMORY, next.useCaseMemory ? 'true' : 'false');
    writeStored(storageKeys.VAULT_PATH, next.vaultPath);
    onSaved();
  };

  const onSelectVaultFolder = async () => {
    try {
      const chosen = await dialog.open({
        directory: true,
        multiple: false,
        title: 'Select Vuvod Folder (e.g. in Dropbox or iCloud)',
      });
      if (typeof chosen !== 'string') return;
      settings.setVaultPath(chosen);
      writeStored(storageKeys.VAULT_PATH, chosen);
    } catch (e) {
      console.error('[Vuvod] Failed to select directory:', e);
    }
  };

  return { onSaveSettings, onSelectVaultFolder };
}
