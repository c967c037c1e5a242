import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ChangeEvent } from 'react';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';
import { getProviderApiKeys, loadSettings, saveSettings as saveSettingsCommand, setProviderApiKey } from '../commands';
import { confirm } from '../shell';
import {
  errorText,
  getPrivacyMode,
  logger,
  normalizePrivacyMode,
  setPrivacyMode,
  activeApiKeyOf,
  activeProfileOf,
  loadStoredLlmSettings,
  readVaultSettingsLlm,
  storeLlmSettings,
  withoutApiKeys,
  DEFAULT_MAX_FILE_SIZE_MB,
  DEFAULT_TRANSCRIPTION_MODEL,
  DEFAULT_TRANSCRIPTION_PROVIDER,
  readStoredJson,
  readStoredNumber,
  readStoredText,
  removeStored,
  writeStored,
  writeStoredJson,
  API_KEYS_KEY,
  storageKeys,
  type LlmSettings,
  type ModelProfile,
  type PrivacyMode,
} from '../foundation';
import {
  buildSettingsDocument,
  buildSettingsExport,
  readImportedSettings,
  type SettingsValuesForDocument,
} from '../foundation/settingsDocument';
import { localDateKey } from '../foundation/calendarDates';
import {
  initialSettingsState,
  settingsReducer,
  storesKey,
  type ImportResult,
  type SettingsValues,
  type VaultSettingsValues,
} from '../foundation/settingsState';
import { vaultPathArg } from '../foundation/vaultPathArg';

// The page's technical settings: live values for the page and an editable copy for the settings
// dialog, kept in local storage (without provider keys), in the vault's settings document and,
// for the provider keys, in the system's credential store.

export interface Settings {
  llm: LlmSettings;
  activeProfile: ModelProfile;
  activeApiKey: string;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
  useCaseMemory: boolean;
  vaultPath: string;
  privacyMode: PrivacyMode;
}

export type TempSettings = SettingsValues;
export type { ImportResult };

export type FileInputChange = Pick<ChangeEvent<HTMLInputElement>, 'target'>;

export interface SettingsActions {
  openSettings: () => void;
  saveSettings: () => Promise<void>;
  switchActiveProfile: (profileId: string) => Promise<void>;
  exportSettings: () => void;
  importSettings: (event: FileInputChange) => Promise<void>;
}

export interface UseSettingsResult {
  settings: Settings;
  tempSettings: TempSettings;
  tempPrivacyMode: PrivacyMode;
  saveError: string | null;
  lastImportResult: ImportResult | null;
  setTempLlmSettings: (llm: LlmSettings) => void;
  setTempTranscriptionProvider: (provider: string) => void;
  setTempTranscriptionModel: (model: string) => void;
  setTempTranscriptionMaxFileSize: (mb: number) => void;
  setTempUseCaseMemory: (on: boolean) => void;
  setTempVaultPath: (path: string) => void;
  setTempPrivacyMode: (mode: PrivacyMode) => void;
  setLlmSettings: (llm: LlmSettings) => void;
  setTranscriptionProvider: (provider: string) => void;
  setTranscriptionModel: (model: string) => void;
  setTranscriptionMaxFileSize: (mb: number) => void;
  setUseCaseMemory: (on: boolean) => void;
  setVaultPath: (path: string) => void;
  setSaveError: (error: string | null) => void;
  setLastImportResult: (result: ImportResult | null) => void;
  applyPrivacyModeSetting: (mode: PrivacyMode | string) => void;
  actions: SettingsActions;
}

function keysOf(llm: LlmSettings): Record<string, string> {
  const keys: Record<string, string> = {};
  for (const [provider, c] of Object.entries(llm.credentials)) {
    if (storesKey(provider) && c?.apiKey) keys[provider] = c.apiKey;
  }
  return keys;
}

function hasStoredProfiles(): boolean {
  const stored = readStoredJson<unknown>(storageKeys.LLM_SETTINGS, null);
  return (
    typeof stored === 'object' &&
    stored !== null &&
    Array.isArray((stored as { profiles?: unknown }).profiles) &&
    (stored as { profiles: unknown[] }).profiles.length > 0
  );
}

interface InitialValues extends TempSettings {
  // Keys that an earlier version left in local storage, to be moved into the credential store.
  leftoverKeys: Record<string, string>;
  leftoverInLlmSettings: boolean;
}

function readInitialValues(): InitialValues {
  const fromSettingsKey = hasStoredProfiles();
  const llm = loadStoredLlmSettings();
  const maxFile = readStoredNumber(storageKeys.MAX_FILE_SIZE, DEFAULT_MAX_FILE_SIZE_MB);
  return {
    llm,
    transcriptionProvider: readStoredText(storageKeys.TRANSCRIPTION_PROVIDER) || DEFAULT_TRANSCRIPTION_PROVIDER,
    transcriptionModel: readStoredText(storageKeys.TRANSCRIPTION_MODEL) || DEFAULT_TRANSCRIPTION_MODEL,
    transcriptionMaxFileSize: maxFile,
    useCaseMemory: readStoredText(storageKeys.USE_CASE_MEMORY) === 'true',
    vaultPath: readStoredText(storageKeys.VAULT_PATH) ?? '',
    leftoverKeys: keysOf(llm),
    leftoverInLlmSettings: fromSettingsKey,
  };
}

// Blanks the keys inside the stored model settings, leaving everything else as it was.
function blankStoredKeys(): void {
  const stored = readStoredJson<unknown>(storageKeys.LLM_SETTINGS, null);
  if (typeof stored !== 'object' || stored === null) return;
  const s = stored as LlmSettings;
  if (typeof s.credentials !== 'object' || s.credentials === null) return;
  writeStoredJson(storageKeys.LLM_SETTINGS, withoutApiKeys(s));
}

// The vault path whose privacy mode the page last took, shared by every instance of the hook: an
// instance created later on the same vault (the recognition and summary hooks make their own)
// leaves the page-wide mode alone; only a change of vault resets it.
let pageVaultSeen: string | undefined;

function downloadText(fileName: string, text: string, mediaType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mediaType }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function useSettings(): UseSettingsResult {
  const [initial] = useState(readInitialValues);

  const [state, dispatch] = useReducer(settingsReducer, initial, (start) => {
    const values: SettingsValues = {
      llm: start.llm,
      transcriptionProvider: start.transcriptionProvider,
      transcriptionModel: start.transcriptionModel,
      transcriptionMaxFileSize: start.transcriptionMaxFileSize,
      useCaseMemory: start.useCaseMemory,
      vaultPath: start.vaultPath,
    };
    return initialSettingsState(values, pageVaultSeen === start.vaultPath ? getPrivacyMode() : 'protected');
  });
  const { live, temp, privacyMode, tempPrivacyMode, saveError, lastImportResult } = state;
  const { llm, transcriptionProvider, transcriptionModel, transcriptionMaxFileSize, useCaseMemory, vaultPath } = live;
  const setters = useMemo(() => {
    const setLive = (values: Partial<SettingsValues>) => dispatch({ type: 'setLive', values });
    const setTemp = (values: Partial<SettingsValues>) => dispatch({ type: 'setTemp', values });
    return {
      setLlmSettings: (v: LlmSettings) => setLive({ llm: v }),
      setTranscriptionProvider: (v: string) => setLive({ transcriptionProvider: v }),
      setTranscriptionModel: (v: string) => setLive({ transcriptionModel: v }),
      setTranscriptionMaxFileSize: (v: number) => setLive({ transcriptionMaxFileSize: v }),
      setUseCaseMemory: (v: boolean) => setLive({ useCaseMemory: v }),
      setVaultPath: (v: string) => setLive({ vaultPath: v }),
      setTempLlmSettings: (v: LlmSettings) => setTemp({ llm: v }),
      setTempTranscriptionProvider: (v: string) => setTemp({ transcriptionProvider: v }),
      setTempTranscriptionModel: (v: string) => setTemp({ transcriptionModel: v }),
      setTempTranscriptionMaxFileSize: (v: number) => setTemp({ transcriptionMaxFileSize: v }),
      setTempUseCaseMemory: (v: boolean) => setTemp({ useCaseMemory: v }),
      setTempVaultPath: (v: string) => setTemp({ vaultPath: v }),
      setTempPrivacyMode: (mode: PrivacyMode) => dispatch({ type: 'setTempPrivacyMode', mode }),
      setSaveError: (error: string | null) => dispatch({ type: 'setSaveError', error }),
      setLastImportResult: (result: ImportResult | null) => dispatch({ type: 'setImportResult', result }),
    };
  }, []);
  const setLivePrivacyMode = useCallback((mode: PrivacyMode) => dispatch({ type: 'setPrivacyMode', mode }), []);

  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // The latest live values, for the operations that build a document from them.
  const liveRef = useLatest<SettingsValuesForDocument>({
    llm,
    transcriptionProvider,
    transcriptionModel,
    transcriptionMaxFileSize,
    useCaseMemory,
    privacyMode,
  });

  const applyPrivacyModeSetting = useCallback(
    (mode: PrivacyMode | string) => {
      const normalized = normalizePrivacyMode(mode);
      setLivePrivacyMode(normalized);
      setPrivacyMode(normalized);
    },
    [setLivePrivacyMode],
  );

  // Provider keys from the credential store; keys an earlier version kept in local storage are
  // moved there and blanked.
  useEffect(() => {
    let cancelled = false;
    void (async () => {
      let stored: Record<string, string> = {};
      try {
        stored = await getProviderApiKeys();
      } catch (e) {
        logger.warn('[Settings] Could not read API keys from the credential store:', e);
      }
      if (cancelled) return;
      const keys = { ...initial.leftoverKeys, ...stored };
      dispatch({ type: 'keysArrived', keys });
      const toMove = Object.entries(initial.leftoverKeys).filter(([p]) => !(p in stored));
      if (toMove.length === 0 && Object.keys(initial.leftoverKeys).length === 0) {
        return;
      }
      try {
        for (const [provider, apiKey] of toMove) await setProviderApiKey({ provider, apiKey });
        if (initial.leftoverInLlmSettings) blankStoredKeys();
        else {
          removeStored(storageKeys.API_KEY);
          removeStored(API_KEYS_KEY);
        }
      } catch (e) {
        logger.warn('[Settings] Could not move API keys into the credential store:', e);
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [initial]);

  // The vault's settings document at start; without a stored path, the default vault's.
  useEffect(() => {
    const path = readStoredText(storageKeys.VAULT_PATH);
    let cancelled = false;
    loadSettings({ vaultPath: vaultPathArg(path) })
      .then((text) => {
        if (cancelled || !text) return;
        let doc: Record<string, unknown>;
        try {
          doc = JSON.parse(text) as Record<string, unknown>;
        } catch (e) {
          logger.error('[Settings] Failed to parse vault settings file:', e);
          return;
        }
        if (typeof doc !== 'object' || doc === null) return;
        const values: VaultSettingsValues = {};
        const fromVault = readVaultSettingsLlm(doc);
        if (fromVault) values.llm = fromVault;
        if (typeof doc.transcriptionProvider === 'string' && doc.transcriptionProvider)
          values.transcriptionProvider = doc.transcriptionProvider;
        if (typeof doc.transcriptionModel === 'string' && doc.transcriptionModel)
          values.transcriptionModel = doc.transcriptionModel;
        if (typeof doc.transcriptionMaxFileSize === 'number')
          values.transcriptionMaxFileSize = doc.transcriptionMaxFileSize;
        if (typeof doc.useCaseMemory === 'boolean') values.useCaseMemory = doc.useCaseMemory;
        dispatch({ type: 'vaultSettingsLoaded', values });
        applyPrivacyModeSetting(normalizePrivacyMode(doc.privacyMode));
        logger.info('[Settings] Loaded from vault file (_meta/settings.json)');
      })
      .catch((e: unknown) => {
        if (!cancelled) logger.warn('[Settings] Could not load from vault file:', e);
      });
    return () => {
      cancelled = true;
    };
  }, [applyPrivacyModeSetting]);

  // Each vault has its own privacy mode: "protected" from the moment another vault is live until
  // that vault's document says "open". The empty path is the default vault.
  useResetOn(
    vaultPath,
    (path) => pageVaultSeen !== path && privacyMode !== 'protected' && setLivePrivacyMode('protected'),
  );
  useEffect(() => {
    if (pageVaultSeen === vaultPath) return;
    pageVaultSeen = vaultPath;
    setPrivacyMode('protected');
    const path = vaultPath;
    loadSettings({ vaultPath: vaultPathArg(path) })
      .then((text) => {
        if (!text || pageVaultSeen !== path) return;
        const doc = JSON.parse(text) as { privacyMode?: unknown } | null;
        if (typeof doc !== 'object' || doc === null) return;
        applyPrivacyModeSetting(normalizePrivacyMode(doc.privacyMode));
      })
      .catch(() => undefined);
  }, [vaultPath, applyPrivacyModeSetting]);

  const tempRef = useLatest<TempSettings & { privacyMode: PrivacyMode }>({ ...temp, privacyMode: tempPrivacyMode });

  const openSettings = useCallback(() => dispatch({ type: 'open' }), []);

  const saveSettings = useCallback(async () => {
    const t = tempRef.current;
    storeLlmSettings(t.llm);
    writeStored(storageKeys.TRANSCRIPTION_PROVIDER, t.transcriptionProvider);
    writeStored(storageKeys.TRANSCRIPTION_MODEL, t.transcriptionModel);
    writeStored(storageKeys.MAX_FILE_SIZE, String(t.transcriptionMaxFileSize));
    writeStored(storageKeys.USE_CASE_MEMORY, t.useCaseMemory ? 'true' : 'false');
    writeStored(storageKeys.VAULT_PATH, t.vaultPath);

    dispatch({ type: 'setLive', values: t });
    // The vault-change effect must not reset the mode the user just saved for this vault.
    pageVaultSeen = t.vaultPath;
    applyPrivacyModeSetting(t.privacyMode);

    const providers = new Set([...Object.keys(t.llm.credentials), 'anthropic', 'groq']);
    try {
      for (const provider of providers) {
        if (!storesKey(provider)) continue;
        await setProviderApiKey({ provider, apiKey: t.llm.credentials[provider]?.apiKey ?? '' });
      }
    } catch (e) {
      logger.error('[Settings] Failed to store API keys:', e);
      if (mounted.current) dispatch({ type: 'setSaveError', error: errorText(e) });
    }

    // An empty vault path saves into the default vault.
    const doc = buildSettingsDocument({ ...t, privacyMode: t.privacyMode });
    try {
      await saveSettingsCommand({ settingsData: JSON.stringify(doc), vaultPath: vaultPathArg(t.vaultPath) });
    } catch (e) {
      logger.error('[Settings] Failed to save to vault file:', e);
      if (mounted.current) dispatch({ type: 'setSaveError', error: errorText(e) });
    }
  }, [applyPrivacyModeSetting, tempRef]);

  const switchActiveProfile = useCallback(
    async (profileId: string) => {
      const current = liveRef.current;
      if (!current.llm.profiles.some((p) => p.id === profileId)) return;
      const next: LlmSettings = { ...current.llm, activeProfileId: profileId };
      liveRef.current = { ...current, llm: next };
      dispatch({ type: 'setLive', values: { llm: next } });
      storeLlmSettings(next);
      const path = readStoredText(storageKeys.VAULT_PATH);
      try {
        await saveSettingsCommand({
          settingsData: JSON.stringify(buildSettingsDocument({ ...current, llm: next })),
          vaultPath: vaultPathArg(path),
        });
      } catch (e) {
        logger.error('[Settings] Failed to persist profile switch:', e);
      }
    },
    [liveRef],
  );

  const exportSettings = useCallback(() => {
    const t = tempRef.current;
    const doc = buildSettingsExport(t);
    downloadText(
      `mavrel-vault-settings-${localDateKey(new Date())}.json`,
      JSON.stringify(doc, null, 2),
      'application/json',
    );
  }, [tempRef]);

  const importSettings = useCallback(async (event: FileInputChange) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    try {
      const text = await file.text();
      if (!mounted.current) return;
      try {
        const imported = readImportedSettings(text, () => crypto.randomUUID());
        if (!(await confirm('Are you sure? This will overwrite your current technical settings.'))) return;
        if (!mounted.current) return;
        dispatch({ type: 'imported', imported });
        dispatch({
          type: 'setImportResult',
          result: { type: 'success', message: "Settings loaded! Click 'Save Settings' to apply them." },
        });
      } catch (e) {
        dispatch({
          type: 'setImportResult',
          result: { type: 'error', message: `Import error: ${e instanceof Error ? e.message : errorText(e)}` },
        });
      }
    } finally {
      input.value = '';
    }
  }, []);

  const activeProfile = useMemo(() => activeProfileOf(llm), [llm]);
  const activeApiKey = useMemo(() => activeApiKeyOf(llm), [llm]);

  const actions = useMemo<SettingsActions>(
    () => ({ openSettings, saveSettings, switchActiveProfile, exportSettings, importSettings }),
    [openSettings, saveSettings, switchActiveProfile, exportSettings, importSettings],
  );

  return {
    settings: {
      llm,
      activeProfile,
      activeApiKey,
      transcriptionProvider,
      transcriptionModel,
      transcriptionMaxFileSize,
      useCaseMemory,
      vaultPath,
      privacyMode,
    },
    tempSettings: temp,
    tempPrivacyMode,
    saveError,
    lastImportResult,
    ...setters,
    applyPrivacyModeSetting,
    actions,
  };
}
