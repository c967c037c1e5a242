import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent } from 'react';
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
  mergeLocalKeys,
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
  utcDate,
  type SettingsValuesForDocument,
} from '../foundation/settingsDocument';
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

export interface TempSettings {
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

// The credential store holds the keys of these providers; the Ollama entry is an address and the
// cloud key arrives with the cloud credential.
function storesKey(provider: string): boolean {
  return provider !== 'ollama' && provider !== 'mavrel-cloud';
}

function keysOf(llm: LlmSettings): Record<string, string> {
  const keys: Record<string, string> = {};
  for (const [provider, c] of Object.entries(llm.credentials)) {
    if (storesKey(provider) && c?.apiKey) keys[provider] = c.apiKey;
  }
  return keys;
}

// The settings with these keys; the same settings when they hold them already, so that nothing
// is drawn again for them.
function withKeys(llm: LlmSettings, keys: Record<string, string>): LlmSettings {
  let credentials: LlmSettings['credentials'] | null = null;
  for (const [provider, key] of Object.entries(keys)) {
    if (!storesKey(provider) || !key || llm.credentials[provider]?.apiKey === key) continue;
    credentials ??= { ...llm.credentials };
    credentials[provider] = { ...(credentials[provider] ?? { apiKey: '' }), apiKey: key };
  }
  return credentials ? { ...llm, credentials } : llm;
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

  const [llm, setLlmSettings] = useState<LlmSettings>(initial.llm);
  const [transcriptionProvider, setTranscriptionProvider] = useState(initial.transcriptionProvider);
  const [transcriptionModel, setTranscriptionModel] = useState(initial.transcriptionModel);
  const [transcriptionMaxFileSize, setTranscriptionMaxFileSize] = useState(initial.transcriptionMaxFileSize);
  const [useCaseMemory, setUseCaseMemory] = useState(initial.useCaseMemory);
  const [vaultPath, setVaultPath] = useState(initial.vaultPath);
  const [privacyMode, setLivePrivacyMode] = useState<PrivacyMode>(() =>
    pageVaultSeen === initial.vaultPath ? getPrivacyMode() : 'protected',
  );

  const [tempLlm, setTempLlmSettings] = useState<LlmSettings>(initial.llm);
  const [tempTranscriptionProvider, setTempTranscriptionProvider] = useState(initial.transcriptionProvider);
  const [tempTranscriptionModel, setTempTranscriptionModel] = useState(initial.transcriptionModel);
  const [tempTranscriptionMaxFileSize, setTempTranscriptionMaxFileSize] = useState(initial.transcriptionMaxFileSize);
  const [tempUseCaseMemory, setTempUseCaseMemory] = useState(initial.useCaseMemory);
  const [tempVaultPath, setTempVaultPath] = useState(initial.vaultPath);
  const [tempPrivacyMode, setTempPrivacyMode] = useState<PrivacyMode>(privacyMode);

  const [saveError, setSaveError] = useState<string | null>(null);
  const [lastImportResult, setLastImportResult] = useState<ImportResult | null>(null);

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

  const applyPrivacyModeSetting = useCallback((mode: PrivacyMode | string) => {
    const normalized = normalizePrivacyMode(mode);
    setLivePrivacyMode(normalized);
    setPrivacyMode(normalized);
  }, []);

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
      setLlmSettings((current) => withKeys(current, keys));
      setTempLlmSettings((current) => withKeys(current, keys));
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
        const fromVault = readVaultSettingsLlm(doc);
        if (fromVault) setLlmSettings((current) => mergeLocalKeys(fromVault, current));
        if (typeof doc.transcriptionProvider === 'string' && doc.transcriptionProvider)
          setTranscriptionProvider(doc.transcriptionProvider);
        if (typeof doc.transcriptionModel === 'string' && doc.transcriptionModel)
          setTranscriptionModel(doc.transcriptionModel);
        if (typeof doc.transcriptionMaxFileSize === 'number') setTranscriptionMaxFileSize(doc.transcriptionMaxFileSize);
        applyPrivacyModeSetting(normalizePrivacyMode(doc.privacyMode));
        if (typeof doc.useCaseMemory === 'boolean') setUseCaseMemory(doc.useCaseMemory);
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

  const tempRef = useLatest<TempSettings & { privacyMode: PrivacyMode }>({
    llm: tempLlm,
    transcriptionProvider: tempTranscriptionProvider,
    transcriptionModel: tempTranscriptionModel,
    transcriptionMaxFileSize: tempTranscriptionMaxFileSize,
    useCaseMemory: tempUseCaseMemory,
    vaultPath: tempVaultPath,
    privacyMode: tempPrivacyMode,
  });
  const liveVaultPathRef = useLatest(vaultPath);

  const openSettings = useCallback(() => {
    const v = liveRef.current;
    setTempLlmSettings(v.llm);
    setTempTranscriptionProvider(v.transcriptionProvider);
    setTempTranscriptionModel(v.transcriptionModel);
    setTempTranscriptionMaxFileSize(v.transcriptionMaxFileSize);
    setTempUseCaseMemory(v.useCaseMemory);
    setTempVaultPath(liveVaultPathRef.current);
    setTempPrivacyMode(v.privacyMode);
  }, [liveRef, liveVaultPathRef]);

  const saveSettings = useCallback(async () => {
    const t = tempRef.current;
    storeLlmSettings(t.llm);
    writeStored(storageKeys.TRANSCRIPTION_PROVIDER, t.transcriptionProvider);
    writeStored(storageKeys.TRANSCRIPTION_MODEL, t.transcriptionModel);
    writeStored(storageKeys.MAX_FILE_SIZE, String(t.transcriptionMaxFileSize));
    writeStored(storageKeys.USE_CASE_MEMORY, t.useCaseMemory ? 'true' : 'false');
    writeStored(storageKeys.VAULT_PATH, t.vaultPath);

    setLlmSettings(t.llm);
    setTranscriptionProvider(t.transcriptionProvider);
    setTranscriptionModel(t.transcriptionModel);
    setTranscriptionMaxFileSize(t.transcriptionMaxFileSize);
    setUseCaseMemory(t.useCaseMemory);
    setVaultPath(t.vaultPath);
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
      if (mounted.current) setSaveError(errorText(e));
    }

    // An empty vault path saves into the default vault.
    const doc = buildSettingsDocument({ ...t, privacyMode: t.privacyMode });
    try {
      await saveSettingsCommand({ settingsData: JSON.stringify(doc), vaultPath: vaultPathArg(t.vaultPath) });
    } catch (e) {
      logger.error('[Settings] Failed to save to vault file:', e);
      if (mounted.current) setSaveError(errorText(e));
    }
  }, [applyPrivacyModeSetting, tempRef]);

  const switchActiveProfile = useCallback(
    async (profileId: string) => {
      const current = liveRef.current;
      if (!current.llm.profiles.some((p) => p.id === profileId)) return;
      const next: LlmSettings = { ...current.llm, activeProfileId: profileId };
      liveRef.current = { ...current, llm: next };
      setLlmSettings(next);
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
    downloadText(`mavrel-vault-settings-${utcDate()}.json`, JSON.stringify(doc, null, 2), 'application/json');
  }, [tempRef]);

  const importSettings = useCallback(
    async (event: FileInputChange) => {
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
          const current = tempRef.current.llm;
          if (imported.profiles) {
            setTempLlmSettings({
              credentials: current.credentials,
              profiles: imported.profiles,
              activeProfileId: imported.activeProfileId ?? current.activeProfileId,
            });
          } else if (imported.flatProfile) {
            setTempLlmSettings({
              credentials: current.credentials,
              profiles: [imported.flatProfile, ...current.profiles],
              activeProfileId: imported.flatProfile.id,
            });
          }
          if (imported.transcriptionProvider) setTempTranscriptionProvider(imported.transcriptionProvider);
          if (imported.transcriptionModel) setTempTranscriptionModel(imported.transcriptionModel);
          if (imported.transcriptionMaxFileSize !== undefined)
            setTempTranscriptionMaxFileSize(imported.transcriptionMaxFileSize);
          setLastImportResult({ type: 'success', message: "Settings loaded! Click 'Save Settings' to apply them." });
        } catch (e) {
          setLastImportResult({
            type: 'error',
            message: `Import error: ${e instanceof Error ? e.message : errorText(e)}`,
          });
        }
      } finally {
        input.value = '';
      }
    },
    [tempRef],
  );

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
    tempSettings: {
      llm: tempLlm,
      transcriptionProvider: tempTranscriptionProvider,
      transcriptionModel: tempTranscriptionModel,
      transcriptionMaxFileSize: tempTranscriptionMaxFileSize,
      useCaseMemory: tempUseCaseMemory,
      vaultPath: tempVaultPath,
    },
    tempPrivacyMode,
    saveError,
    lastImportResult,
    setTempLlmSettings,
    setTempTranscriptionProvider,
    setTempTranscriptionModel,
    setTempTranscriptionMaxFileSize,
    setTempUseCaseMemory,
    setTempVaultPath,
    setTempPrivacyMode,
    setLlmSettings,
    setTranscriptionProvider,
    setTranscriptionModel,
    setTranscriptionMaxFileSize,
    setUseCaseMemory,
    setVaultPath,
    setSaveError,
    setLastImportResult,
    applyPrivacyModeSetting,
    actions,
  };
}
