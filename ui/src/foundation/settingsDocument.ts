// The settings document of a vault and of an export file, and the checks of an imported one.

import {
  DEFAULT_GROQ_MODEL,
  MIGRATED_DEFAULT_MAX_TOKENS,
  MIGRATED_DEFAULT_TEMPERATURE,
  withoutApiKeys,
  type LlmSettings,
  type ModelProfile,
  type PrivacyMode,
} from './index';

export const ACCEPTED_PROVIDERS = ['groq', 'anthropic', 'ollama', 'mavrel-cloud'] as const;

export interface SettingsValuesForDocument {
  llm: LlmSettings;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
  useCaseMemory: boolean;
  privacyMode: PrivacyMode;
}

// The vault's settings document. Provider keys never go into it; the Ollama address stays.
export function buildSettingsDocument(v: SettingsValuesForDocument): Record<string, unknown> {
  return {
    version: '2.0',
    timestamp: new Date().toISOString(),
    llm: withoutApiKeys(v.llm),
    transcriptionProvider: v.transcriptionProvider,
    transcriptionModel: v.transcriptionModel,
    transcriptionMaxFileSize: v.transcriptionMaxFileSize,
    useCaseMemory: v.useCaseMemory,
    privacyMode: v.privacyMode,
  };
}

// The export file: profiles without any credential.
export function buildSettingsExport(
  v: Omit<SettingsValuesForDocument, 'useCaseMemory' | 'privacyMode'>,
): Record<string, unknown> {
  return {
    version: '2.0',
    timestamp: new Date().toISOString(),
    llm: { activeProfileId: v.llm.activeProfileId, profiles: v.llm.profiles },
    transcriptionProvider: v.transcriptionProvider,
    transcriptionModel: v.transcriptionModel,
    transcriptionMaxFileSize: v.transcriptionMaxFileSize,
  };
}

// One leading byte-order mark is dropped before an imported file is parsed.
export function withoutByteOrderMark(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const providerList = ACCEPTED_PROVIDERS.join(', ');

function isAccepted(p: unknown): p is string {
  return typeof p === 'string' && (ACCEPTED_PROVIDERS as readonly string[]).includes(p);
}

export interface ImportedSettings {
  // With `llm.profiles`: the file's profiles and active profile (none when the file has none).
  profiles?: ModelProfile[];
  activeProfileId?: string;
  // The flat form of older versions: one new profile.
  flatProfile?: ModelProfile;
  transcriptionProvider?: string;
  transcriptionModel?: string;
  transcriptionMaxFileSize?: number;
}

// Parses and checks an imported settings file; throws an Error with the message to show.
export function readImportedSettings(text: string, newId: () => string): ImportedSettings {
  const data: unknown = JSON.parse(withoutByteOrderMark(text));
  if (!isRecord(data)) throw new Error('Invalid file: expected a JSON object');
  const result: ImportedSettings = {};
  const llm = data.llm;
  if (isRecord(llm) && 'profiles' in llm) {
    const profiles = llm.profiles;
    if (!Array.isArray(profiles) || profiles.length === 0)
      throw new Error('Invalid import: llm.profiles must be a non-empty array.');
    for (const raw of profiles) {
      const p: Record<string, unknown> = isRecord(raw) ? raw : {};
      if (typeof p.id !== 'string') throw new Error('Invalid profile: missing or invalid id.');
      if (typeof p.name !== 'string') throw new Error(`Invalid profile "${p.id}": missing name.`);
      if (!isAccepted(p.provider))
        throw new Error(`Invalid profile "${p.name}": provider must be one of ${providerList}.`);
      if (typeof p.model !== 'string') throw new Error(`Invalid profile "${p.name}": missing model.`);
      if (typeof p.maxTokens !== 'number' || !(p.maxTokens >= 1))
        throw new Error(`Invalid profile "${p.name}": maxTokens must be a positive number.`);
      if (typeof p.temperature !== 'number' || !(p.temperature >= 0))
        throw new Error(`Invalid profile "${p.name}": temperature must be a non-negative number.`);
    }
    result.profiles = profiles as ModelProfile[];
    if (typeof llm.activeProfileId === 'string') result.activeProfileId = llm.activeProfileId;
  } else if ('provider' in data && !('llm' in data)) {
    const provider = data.provider;
    if (!isAccepted(provider))
      throw new Error(`Invalid provider "${String(provider)}". Must be one of: ${providerList}.`);
    if ('model' in data && typeof data.model !== 'string') throw new Error('Invalid model: must be a string.');
    const maxTokens =
      typeof data.maxTokens === 'number' && data.maxTokens ? data.maxTokens : MIGRATED_DEFAULT_MAX_TOKENS;
    const temperature =
      typeof data.temperature === 'number' && data.temperature ? data.temperature : MIGRATED_DEFAULT_TEMPERATURE;
    result.flatProfile = {
      id: newId(),
      name: `Imported (${provider})`,
      provider,
      model: typeof data.model === 'string' && data.model ? data.model : DEFAULT_GROQ_MODEL,
      maxTokens,
      temperature,
    };
  }
  if ('transcriptionProvider' in data) {
    if (typeof data.transcriptionProvider !== 'string')
      throw new Error('Invalid transcription provider: must be a string.');
    if (data.transcriptionProvider) result.transcriptionProvider = data.transcriptionProvider;
  }
  if ('transcriptionModel' in data) {
    if (typeof data.transcriptionModel !== 'string') throw new Error('Invalid transcription model: must be a string.');
    if (data.transcriptionModel) result.transcriptionModel = data.transcriptionModel;
  }
  // A zero is "not set" and is skipped; only a size the program cannot use is refused.
  if ('transcriptionMaxFileSize' in data && data.transcriptionMaxFileSize !== 0) {
    const size = data.transcriptionMaxFileSize;
    if (typeof size !== 'number' || !(size >= 1 && size <= 25))
      throw new Error('Invalid transcription max file size: must be a number between 1 and 25.');
    result.transcriptionMaxFileSize = size;
  }
  return result;
}
