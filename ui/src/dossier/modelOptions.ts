// The model options of a dossier question: the chosen profile's settings, its provider's
// credential and the character budget that the model's context window allows.
import { characterBudgetFor, contextWindowFor } from '../foundation/models';
import type { ModelProfile, ProviderCredential } from '../foundation/types';

export interface QuestionModelOptions {
  provider: string;
  model: string;
  apiKey: string;
  maxTokens: number;
  temperature: number;
  thinking?: string;
  effort?: string;
  extendedContext?: boolean;
  endpoint?: string;
  promptId?: string;
  contextBudget: number;
}

export function chosenProfile(profiles: readonly ModelProfile[], id: string): ModelProfile | undefined {
  return profiles.find((p) => p.id === id) ?? profiles[0];
}

export function questionModelOptions(
  profile: ModelProfile | undefined,
  credentials: Readonly<Record<string, ProviderCredential>>,
): QuestionModelOptions {
  const provider = profile?.provider || 'groq';
  const model = profile?.model ?? '';
  const maxTokens = profile?.maxTokens ?? 8192;
  const credential = credentials[provider];
  return {
    provider,
    model,
    apiKey: credential?.apiKey ?? '',
    maxTokens,
    temperature: profile?.temperature ?? 0.5,
    thinking: profile?.thinking,
    effort: profile?.effort,
    extendedContext: profile?.extendedContext,
    endpoint: credential?.endpoint,
    promptId: profile?.promptId,
    contextBudget: characterBudgetFor(contextWindowFor(provider, model, profile?.extendedContext ?? false), maxTokens),
  };
}
