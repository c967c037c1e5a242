import { isCloudProvider } from './guard';
import { expandFormData, fieldText, PREVENTIVE_MARKER } from './hydrate';
import { logger } from './logger';
import { collapseWhitespace } from './provenance';
import { readStoredJson, writeStoredOrThrow } from './storage';
import { ACTIVE_SERVER_PROMPT_KEY } from './storageKeys';
import type { ActiveServerPrompt, ConsultationFormData, ServerPromptVariables } from './types';

// Prompts kept on the cloud service: the page knows only their id, model and variable names.

export const SERVER_PROMPT_MODELS: readonly string[] = [
  'claude-opus-5',
  'claude-opus-4-6',
  'claude-opus-4-7',
  'claude-opus-4-8',
  'consult-oh',
];

export function isServerPromptModel(model: string | null | undefined): boolean {
  return typeof model === 'string' && SERVER_PROMPT_MODELS.includes(model);
}

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

// The stored choice of a hosted prompt, or null when there is none that can be used.
export function loadActiveServerPrompt(): ActiveServerPrompt | null {
  let stored: unknown;
  try {
    stored = readStoredJson<unknown>(ACTIVE_SERVER_PROMPT_KEY, null);
  } catch {
    return null;
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return null;
  const value = stored as Record<string, unknown>;
  if (typeof value.promptId !== 'string' || value.promptId === '') return null;
  return {
    promptId: value.promptId,
    model: typeof value.model === 'string' ? value.model : null,
    variables: textList(value.variables),
    bodyOnlyVariables: textList(value.bodyOnlyVariables),
  };
}

export function saveActiveServerPrompt(prompt: ActiveServerPrompt | null | undefined): void {
  try {
    writeStoredOrThrow(ACTIVE_SERVER_PROMPT_KEY, prompt ? JSON.stringify(prompt) : null);
  } catch (error) {
    logger.warn('Could not persist server prompt selection:', error);
  }
}

// The values of the prompt's variables, looked up among the form's fields ignoring case.
export function mapServerPromptVariables(
  prompt: ActiveServerPrompt,
  form: ConsultationFormData,
): ServerPromptVariables {
  const expanded = expandFormData(form);
  const fields = new Map<string, [string, unknown]>();
  for (const [name, value] of Object.entries(expanded)) {
    const key = name.toLowerCase();
    if (!fields.has(key)) fields.set(key, [name, value]);
  }
  const variables: Record<string, string> = {};
  const unmapped: string[] = [];
  for (const name of [...prompt.variables, ...prompt.bodyOnlyVariables]) {
    if (Object.prototype.hasOwnProperty.call(variables, name)) continue;
    const field = fields.get(name.toLowerCase());
    if (!field) {
      variables[name] = '';
      unmapped.push(name);
    } else if (field[0] === 'first_sick_day_date' && expanded.is_preventative === true) {
      variables[name] = PREVENTIVE_MARKER;
    } else {
      variables[name] = fieldText(field[1]);
    }
  }
  return { variables, unmapped };
}

export function usesServerPrompt(
  provider: string | null | undefined,
  promptId: string | null | undefined,
  enabled: boolean,
): boolean {
  return isCloudProvider(provider) && (promptId ?? '').trim() !== '' && enabled === true;
}

export function serverPromptHash(promptId: string): string {
  return `server:${collapseWhitespace(promptId)}`;
}
