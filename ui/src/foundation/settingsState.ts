import { mergeLocalKeys } from './profiles';
import type { ImportedSettings } from './settingsDocument';
import type { LlmSettings, PrivacyMode } from './types';

// The technical settings as one state: the live values the page works with and the editable
// copy the settings dialog changes, which replaces the live values only when saved.

export interface SettingsValues {
  llm: LlmSettings;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
  useCaseMemory: boolean;
  vaultPath: string;
}

export interface ImportResult {
  type: 'success' | 'error';
  message: string;
}

export interface SettingsState {
  live: SettingsValues;
  privacyMode: PrivacyMode;
  temp: SettingsValues;
  tempPrivacyMode: PrivacyMode;
  saveError: string | null;
  lastImportResult: ImportResult | null;
}

// What the vault's settings document holds, read already: only the values it has.
export interface VaultSettingsValues {
  llm?: LlmSettings;
  transcriptionProvider?: string;
  transcriptionModel?: string;
  transcriptionMaxFileSize?: number;
  useCaseMemory?: boolean;
}

export type SettingsAction =
  | { type: 'setLive'; values: Partial<SettingsValues> }
  | { type: 'setTemp'; values: Partial<SettingsValues> }
  | { type: 'setPrivacyMode'; mode: PrivacyMode }
  | { type: 'setTempPrivacyMode'; mode: PrivacyMode }
  | { type: 'setSaveError'; error: string | null }
  | { type: 'setImportResult'; result: ImportResult | null }
  // Provider keys from the credential store, into both copies.
  | { type: 'keysArrived'; keys: Record<string, string> }
  // The vault's settings document, into the live values (the keys in hand stay).
  | { type: 'vaultSettingsLoaded'; values: VaultSettingsValues }
  // The dialog opens on a copy of the live values.
  | { type: 'open' }
  // The copy becomes the live values (the privacy mode is applied on its own).
  | { type: 'save' }
  // An imported file, into the copy: its profiles replace or join those of the copy.
  | { type: 'imported'; imported: ImportedSettings };

export function initialSettingsState(values: SettingsValues, privacyMode: PrivacyMode): SettingsState {
  return {
    live: values,
    privacyMode,
    temp: values,
    tempPrivacyMode: privacyMode,
    saveError: null,
    lastImportResult: null,
  };
}

// The credential store holds the keys of these providers; the Ollama entry is an address and the
// cloud key arrives with the cloud credential.
export function storesKey(provider: string): boolean {
  return provider !== 'ollama' && provider !== 'mavrel-cloud';
}

// The settings with these keys; the same settings when they hold them already, so that nothing
// is drawn again for them.
export function withKeys(llm: LlmSettings, keys: Record<string, string>): LlmSettings {
  let credentials: LlmSettings['credentials'] | null = null;
  for (const [provider, key] of Object.entries(keys)) {
    if (!storesKey(provider) || !key || llm.credentials[provider]?.apiKey === key) continue;
    credentials ??= { ...llm.credentials };
    credentials[provider] = { ...(credentials[provider] ?? { apiKey: '' }), apiKey: key };
  }
  return credentials ? { ...llm, credentials } : llm;
}

// The values with these changes; the same object when nothing changes, so that nothing is drawn
// again for it.
function changed(values: SettingsValues, patch: Partial<SettingsValues>): SettingsValues {
  const keys = Object.keys(patch) as (keyof SettingsValues)[];
  const differs = keys.some((k) => patch[k] !== undefined && !Object.is(patch[k], values[k]));
  if (!differs) return values;
  const next = { ...values };
  for (const k of keys) if (patch[k] !== undefined) Object.assign(next, { [k]: patch[k] });
  return next;
}

function withLive(state: SettingsState, live: SettingsValues): SettingsState {
  return live === state.live ? state : { ...state, live };
}

function withTemp(state: SettingsState, temp: SettingsValues): SettingsState {
  return temp === state.temp ? state : { ...state, temp };
}

export function settingsReducer(state: SettingsState, action: SettingsAction): SettingsState {
  switch (action.type) {
    case 'setLive':
      return withLive(state, changed(state.live, action.values));
    case 'setTemp':
      return withTemp(state, changed(state.temp, action.values));
    case 'setPrivacyMode':
      return state.privacyMode === action.mode ? state : { ...state, privacyMode: action.mode };
    case 'setTempPrivacyMode':
      return state.tempPrivacyMode === action.mode ? state : { ...state, tempPrivacyMode: action.mode };
    case 'setSaveError':
      return state.saveError === action.error ? state : { ...state, saveError: action.error };
    case 'setImportResult':
      return state.lastImportResult === action.result ? state : { ...state, lastImportResult: action.result };
    case 'keysArrived': {
      const live = changed(state.live, { llm: withKeys(state.live.llm, action.keys) });
      const temp = changed(state.temp, { llm: withKeys(state.temp.llm, action.keys) });
      return withTemp(withLive(state, live), temp);
    }
    case 'vaultSettingsLoaded': {
      const { llm, ...rest } = action.values;
      const patch: Partial<SettingsValues> = { ...rest };
      if (llm) patch.llm = mergeLocalKeys(llm, state.live.llm);
      return withLive(state, changed(state.live, patch));
    }
    case 'open': {
      const opened = withTemp(state, changed(state.temp, state.live));
      return opened.tempPrivacyMode === state.privacyMode ? opened : { ...opened, tempPrivacyMode: state.privacyMode };
    }
    case 'save':
      return withLive(state, changed(state.live, state.temp));
    case 'imported': {
      const { imported } = action;
      const current = state.temp.llm;
      const patch: Partial<SettingsValues> = {};
      if (imported.profiles) {
        patch.llm = {
          credentials: current.credentials,
          profiles: imported.profiles,
          activeProfileId: imported.activeProfileId ?? current.activeProfileId,
        };
      } else if (imported.flatProfile) {
        patch.llm = {
          credentials: current.credentials,
          profiles: [imported.flatProfile, ...current.profiles],
          activeProfileId: imported.flatProfile.id,
        };
      }
      if (imported.transcriptionProvider) patch.transcriptionProvider = imported.transcriptionProvider;
      if (imported.transcriptionModel) patch.transcriptionModel = imported.transcriptionModel;
      if (imported.transcriptionMaxFileSize !== undefined)
        patch.transcriptionMaxFileSize = imported.transcriptionMaxFileSize;
      return withTemp(state, changed(state.temp, patch));
    }
  }
}
