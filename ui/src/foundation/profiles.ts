import { editionConfig } from './edition';
import { logger } from './logger';
import { readStoredJson, readStoredNumber, readStoredText, writeStoredJson } from './storage';
import { API_KEYS_KEY, storageKeys } from './storageKeys';
import type { LlmSettings, ModelProfile, ProviderCredential } from './types';

// The built-in model profiles and credentials, the settings of a fresh installation, and the
// migration of the flat settings of older versions into profiles.

export const DEFAULT_OLLAMA_ADDRESS = 'http://localhost:11434';
export const DEFAULT_GROQ_MODEL = 'llama-3.3-70b-versatile';
export const MIGRATED_DEFAULT_MAX_TOKENS = 128_000;
export const MIGRATED_DEFAULT_TEMPERATURE = 1;
export const MIGRATED_PROFILE_ID = 'migrated-active';

export const DEFAULT_PROFILES: readonly ModelProfile[] = [
  {
    id: 'default-anthropic',
    name: 'Claude Opus 4.7',
    provider: 'anthropic',
    model: 'claude-opus-4-7',
    maxTokens: 128_000,
    temperature: 0.4,
  },
  {
    id: 'default-anthropic-1m',
    name: 'Claude Opus 4.7 (1M context)',
    provider: 'anthropic',
    model: 'claude-opus-4-7',
    maxTokens: 128_000,
    temperature: 0.4,
    extendedContext: true,
  },
  {
    id: 'default-groq',
    name: 'Llama 3.3 70B (Groq)',
    provider: 'groq',
    model: 'llama-3.3-70b-versatile',
    maxTokens: 8_192,
    temperature: 0.5,
  },
  {
    id: 'default-ollama',
    name: 'Llama 3 (Local)',
    provider: 'ollama',
    model: 'llama3',
    maxTokens: 4_096,
    temperature: 0.7,
  },
  {
    id: 'default-mavrel-cloud',
    name: 'Mavrel Cloud (Opus 5)',
    provider: 'mavrel-cloud',
    model: 'claude-opus-5',
    maxTokens: 16_384,
    temperature: 0.4,
  },
];

export function defaultCredentials(): Record<string, ProviderCredential> {
  return {
    anthropic: { apiKey: '' },
    groq: { apiKey: '' },
    ollama: { apiKey: DEFAULT_OLLAMA_ADDRESS },
    'mavrel-cloud': { apiKey: '', endpoint: '' },
  };
}

function copyProfile(profile: ModelProfile): ModelProfile {
  return { ...profile };
}

// The settings of a fresh installation: the profiles of the providers the edition shows.
export function createDefaultLlmSettings(): LlmSettings {
  const visible: readonly string[] = editionConfig.llm.visibleProviders;
  return {
    activeProfileId: editionConfig.llm.defaultActiveProfileId,
    credentials: defaultCredentials(),
    profiles: DEFAULT_PROFILES.filter((p) => visible.includes(p.provider)).map(copyProfile),
  };
}

export const defaultLlmSettings: LlmSettings = createDefaultLlmSettings();

// Appends every built-in profile whose id the settings lack, in the built-in order.
export function addMissingDefaultProfiles(settings: LlmSettings): LlmSettings {
  const present = new Set(settings.profiles.map((p) => p.id));
  const added = DEFAULT_PROFILES.filter((p) => !present.has(p.id)).map(copyProfile);
  if (added.length === 0) return settings;
  logger.info(`[Settings] Adding ${added.length} new default profile(s): ${added.map((p) => p.id).join(', ')}`);
  return { ...settings, profiles: [...settings.profiles, ...added] };
}

export interface FlatLlmValues {
  provider?: string;
  model?: string;
  maxTokens?: number;
  temperature?: number;
  apiKeys?: Record<string, string>;
  // A single key of older versions, used for the provider when `apiKeys` is empty.
  apiKey?: string;
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// One profile from the flat settings of older versions, followed by the built-in profiles of the
// other providers.
export function migrateFlatLlmSettings(flat: FlatLlmValues): LlmSettings {
  const provider = flat.provider || 'groq';
  const keys: Record<string, string> = { ...(flat.apiKeys ?? {}) };
  if (Object.keys(keys).length === 0 && flat.apiKey) keys[provider] = flat.apiKey;
  const migrated: ModelProfile = {
    id: MIGRATED_PROFILE_ID,
    name: `${capitalised(provider)} (Migrated)`,
    provider,
    model: flat.model || DEFAULT_GROQ_MODEL,
    maxTokens: flat.maxTokens ?? MIGRATED_DEFAULT_MAX_TOKENS,
    temperature: flat.temperature ?? MIGRATED_DEFAULT_TEMPERATURE,
  };
  return {
    activeProfileId: MIGRATED_PROFILE_ID,
    credentials: {
      anthropic: { apiKey: keys.anthropic ?? '' },
      groq: { apiKey: keys.groq ?? '' },
      ollama: { apiKey: keys.ollama ?? DEFAULT_OLLAMA_ADDRESS },
    },
    profiles: [migrated, ...DEFAULT_PROFILES.filter((p) => p.provider !== provider).map(copyProfile)],
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function stringMap(value: unknown): Record<string, string> {
  const result: Record<string, string> = {};
  if (!isRecord(value)) return result;
  for (const [key, item] of Object.entries(value)) if (typeof item === 'string') result[key] = item;
  return result;
}

function hasProfiles(value: unknown): value is LlmSettings {
  return isRecord(value) && Array.isArray(value.profiles) && value.profiles.length > 0;
}

// The legacy flat settings in local storage, when any are there.
export function readLegacyLlmSettings(): LlmSettings | null {
  const provider = readStoredText(storageKeys.PROVIDER);
  const model = readStoredText(storageKeys.MODEL);
  const apiKeys = stringMap(readStoredJson<unknown>(API_KEYS_KEY, {}));
  if (!provider && !model && Object.keys(apiKeys).length === 0) return null;
  return migrateFlatLlmSettings({
    provider: provider ?? undefined,
    model: model ?? undefined,
    maxTokens: readStoredNumber(storageKeys.MAX_TOKENS, MIGRATED_DEFAULT_MAX_TOKENS),
    temperature: readStoredNumber(storageKeys.TEMPERATURE, MIGRATED_DEFAULT_TEMPERATURE),
    apiKeys,
    apiKey: readStoredText(storageKeys.API_KEY) ?? undefined,
  });
}

// The model settings at start: the stored profiles, else the migrated legacy values, else the
// settings of a fresh installation.
export function loadStoredLlmSettings(): LlmSettings {
  const stored = readStoredJson<unknown>(storageKeys.LLM_SETTINGS, null);
  if (hasProfiles(stored)) {
    logger.info('[Settings] Loaded LLM profiles from localStorage');
    return addMissingDefaultProfiles({
      activeProfileId: typeof stored.activeProfileId === 'string' ? stored.activeProfileId : '',
      credentials: isRecord(stored.credentials) ? stored.credentials : {},
      profiles: stored.profiles,
    });
  }
  const legacy = readLegacyLlmSettings();
  if (legacy) {
    logger.info('[Settings] Migrating from old flat LLM settings to model profiles');
    return legacy;
  }
  logger.info('[Settings] Fresh install — using default LLM profiles');
  return createDefaultLlmSettings();
}

// The settings as local storage may hold them: every key blanked except the Ollama address.
export function withoutApiKeys(settings: LlmSettings): LlmSettings {
  const credentials: Record<string, ProviderCredential> = {};
  for (const [provider, credential] of Object.entries(settings.credentials)) {
    credentials[provider] = provider === 'ollama' ? { ...credential } : { ...credential, apiKey: '' };
  }
  return { ...settings, credentials };
}

export function storeLlmSettings(settings: LlmSettings): void {
  writeStoredJson(storageKeys.LLM_SETTINGS, withoutApiKeys(settings));
}

// The model settings of a stored settings document: its profiles, or the flat form of older
// versions migrated; null when it holds neither.
export function readVaultSettingsLlm(document: unknown): LlmSettings | null {
  if (!isRecord(document)) return null;
  const llm = document.llm;
  if (hasProfiles(llm)) {
    return addMissingDefaultProfiles({
      activeProfileId: typeof llm.activeProfileId === 'string' ? llm.activeProfileId : '',
      credentials: isRecord(llm.credentials) ? llm.credentials : {},
      profiles: llm.profiles,
    });
  }
  if ('provider' in document || 'model' in document || 'apiKeys' in document) {
    return migrateFlatLlmSettings({
      provider: typeof document.provider === 'string' ? document.provider : undefined,
      model: typeof document.model === 'string' ? document.model : undefined,
      maxTokens: typeof document.maxTokens === 'number' ? document.maxTokens : undefined,
      temperature: typeof document.temperature === 'number' ? document.temperature : undefined,
      apiKeys: stringMap(document.apiKeys),
    });
  }
  return null;
}

// Keeps the keys the page holds where the loaded settings have none (the vault never stores
// keys); the loaded entry's other members, such as `endpoint`, win.
export function mergeLocalKeys(loaded: LlmSettings, local: LlmSettings): LlmSettings {
  const credentials: Record<string, ProviderCredential> = { ...loaded.credentials };
  for (const [provider, mine] of Object.entries(local.credentials)) {
    const theirs = loaded.credentials[provider];
    if (mine.apiKey && !theirs?.apiKey) credentials[provider] = { ...mine, ...theirs, apiKey: mine.apiKey };
  }
  return { ...loaded, credentials };
}

// The profile in use: the one of `activeProfileId`, else the first, else the first built-in one.
export function activeProfileOf(settings: LlmSettings): ModelProfile {
  return (
    settings.profiles.find((p) => p.id === settings.activeProfileId) ??
    settings.profiles[0] ??
    copyProfile(DEFAULT_PROFILES[0])
  );
}

export function activeApiKeyOf(settings: LlmSettings): string {
  return settings.credentials[activeProfileOf(settings).provider]?.apiKey ?? '';
}
