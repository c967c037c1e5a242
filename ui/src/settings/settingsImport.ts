// Reading a settings export file into the dialog's working copy.
import { DEFAULT_GROQ_MODEL } from '../foundation/profiles';
import type { LlmSettings, ModelProfile } from '../foundation/types';
import { ACCEPTED_PROVIDERS, withoutByteOrderMark } from '../foundation/settingsDocument';

export interface SettingsWorkingValues {
  llm: LlmSettings;
  transcriptionProvider: string;
  transcriptionModel: string;
  transcriptionMaxFileSize: number;
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const providerList = ACCEPTED_PROVIDERS.join(', ');
const isAccepted = (p: unknown): p is string =>
  typeof p === 'string' && (ACCEPTED_PROVIDERS as readonly string[]).includes(p);

// The parsed content of an import file (one leading byte-order mark dropped). Throws when the
// text is not JSON or not an object.
export function parseSettingsFile(text: string): Record<string, unknown> {
  const data: unknown = JSON.parse(withoutByteOrderMark(text));
  if (!isRecord(data)) throw new Error('Invalid file: expected a JSON object');
  return data;
}

// Checks the members that the import takes, so that a malformed file cannot leave profiles
// that the dialog and the generation code cannot read. Throws with the text to show.
export function checkSettingsFile(data: Record<string, unknown>): void {
  const llm = data.llm;
  if (isRecord(llm) && Array.isArray(llm.profiles)) {
    for (const raw of llm.profiles) {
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
  } else if ('provider' in data) {
    if (!isAccepted(data.provider))
      throw new Error(`Invalid provider "${String(data.provider)}". Must be one of: ${providerList}.`);
    if ('model' in data && typeof data.model !== 'string') throw new Error('Invalid model: must be a string.');
  }
  if ('transcriptionProvider' in data && typeof data.transcriptionProvider !== 'string')
    throw new Error('Invalid transcription provider: must be a string.');
  if ('transcriptionModel' in data && typeof data.transcriptionModel !== 'string')
    throw new Error('Invalid transcription model: must be a string.');
  if ('transcriptionMaxFileSize' in data) {
    const size = data.transcriptionMaxFileSize;
    if (typeof size !== 'number' || !(size >= 1 && size <= 25))
      throw new Error('Invalid transcription max file size: must be a number between 1 and 25.');
  }
}

// The working copy after "Import": profiles (credentials stay), or one profile from the flat
// form put first and made active; then the transcription values that the file sets.
export function applySettingsImport(
  working: SettingsWorkingValues,
  data: Record<string, unknown>,
  newId: () => string,
): SettingsWorkingValues {
  let llm = working.llm;
  const fileLlm = data.llm;
  if (isRecord(fileLlm) && Array.isArray(fileLlm.profiles)) {
    const profiles = fileLlm.profiles as ModelProfile[];
    llm = {
      ...llm,
      activeProfileId:
        typeof fileLlm.activeProfileId === 'string' && fileLlm.activeProfileId
          ? fileLlm.activeProfileId
          : llm.activeProfileId,
      profiles: profiles.length > 0 ? profiles.map((p) => ({ ...p })) : llm.profiles,
    };
  } else if (typeof data.provider === 'string') {
    const profile: ModelProfile = {
      id: newId(),
      name: `Imported (${data.provider})`,
      provider: data.provider,
      model: typeof data.model === 'string' && data.model ? data.model : DEFAULT_GROQ_MODEL,
      maxTokens: typeof data.maxTokens === 'number' && data.maxTokens ? data.maxTokens : 8192,
      temperature: typeof data.temperature === 'number' && data.temperature ? data.temperature : 0.5,
    };
    llm = { ...llm, activeProfileId: profile.id, profiles: [profile, ...llm.profiles] };
  }
  const next: SettingsWorkingValues = { ...working, llm };
  if (typeof data.transcriptionProvider === 'string' && data.transcriptionProvider)
    next.transcriptionProvider = data.transcriptionProvider;
  if (typeof data.transcriptionModel === 'string' && data.transcriptionModel)
    next.transcriptionModel = data.transcriptionModel;
  if (typeof data.transcriptionMaxFileSize === 'number' && data.transcriptionMaxFileSize)
    next.transcriptionMaxFileSize = data.transcriptionMaxFileSize;
  return next;
}
