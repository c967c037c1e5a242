// The settings dialog's rules for model profiles: summary line, new profile, provider switch,
// model lists (the live Anthropic list included) and the token bounds.
import { editionConfig } from '../foundation/edition';
import {
  ANTHROPIC_MODELS,
  MAX_TOKENS_RANGES,
  catalogFor,
  isKnownAnthropicModel,
  modelCapabilities,
} from '../foundation/models';
import type { ModelInfo, ModelProfile, TokenRange } from '../foundation/types';
import { randomId } from './randomId';

export const providerLabels: Record<string, string> = {
  anthropic: 'Anthropic',
  groq: 'Groq',
  ollama: 'Ollama (Local)',
  'mavrel-cloud': 'Mavrel Cloud',
};

// A provider's display label; an id without a label is shown as itself.
export function providerLabel(provider: string): string {
  return providerLabels[provider] ?? provider;
}

// A model as the profile editor lists it; `group` only for the live Anthropic list.
export interface ModelChoice extends ModelInfo {
  group?: string;
}

export const FALLBACK_TOKEN_RANGE: TokenRange = { min: 1000, max: 32000, step: 500 };

export function tokenRangeFor(provider: string): TokenRange {
  return (MAX_TOKENS_RANGES as Record<string, TokenRange | undefined>)[provider] ?? FALLBACK_TOKEN_RANGE;
}

// "Anthropic · claude-opus-4-7 · 128K tokens · temp 0.40 · thinking high · 1M ctx"
export function profileSummary(profile: ModelProfile): string {
  let text =
    `${providerLabel(profile.provider)} · ${profile.model} · ${(profile.maxTokens / 1000).toFixed(0)}K tokens · temp ` +
    profile.temperature.toFixed(2);
  if (profile.thinking === 'adaptive') text += ` · thinking ${profile.effort ?? 'high'}`;
  if (profile.extendedContext) text += ' · 1M ctx';
  return text;
}

// The models offered for a provider: the live Anthropic list when there is one, else the static
// catalogue.
export function modelChoicesFor(provider: string, liveAnthropic: ModelChoice[] | null): ModelChoice[] {
  if (provider === 'anthropic' && liveAnthropic) return liveAnthropic;
  return catalogFor(provider);
}

export interface AnthropicModelReply {
  id: string;
  display_name?: string;
}

// The live list: the account's models, known ones grouped apart from the others, followed by
// the static catalogue's models that the account does not list yet.
export function liveAnthropicChoices(reply: readonly AnthropicModelReply[]): ModelChoice[] {
  const out: ModelChoice[] = reply.map((m) => {
    const info = modelCapabilities(m.id);
    return {
      id: m.id,
      name: m.display_name || m.id,
      maxTokens: info.maxTokens,
      contextWindow: info.contextWindow,
      group: isKnownAnthropicModel(m.id) ? 'Supported Models' : 'Other Models',
    };
  });
  for (const known of ANTHROPIC_MODELS) {
    if (!out.some((m) => m.id === known.id)) out.push({ ...known, group: 'Local catalogue (not yet on your account)' });
  }
  return out;
}

// Provider changed in the editor: the first model of the new list and its token maximum; the
// profile's other members stay.
export function switchProvider(
  profile: ModelProfile,
  provider: string,
  liveAnthropic: ModelChoice[] | null,
): ModelProfile {
  const first = modelChoicesFor(provider, liveAnthropic)[0];
  const range = (MAX_TOKENS_RANGES as Record<string, TokenRange | undefined>)[provider];
  return {
    ...profile,
    provider,
    model: first ? first.id : '',
    maxTokens: first ? first.maxTokens : range ? range.max : 4096,
  };
}

// "Add Profile": on the first visible provider, not made active.
export function newProfile(): ModelProfile {
  const provider = editionConfig.llm.visibleProviders[0];
  const first = catalogFor(provider)[0];
  return {
    id: randomId(),
    name: 'New Profile',
    provider,
    model: first ? first.id : '',
    maxTokens: first ? first.maxTokens : 8192,
    temperature: 0.5,
  };
}

// The providers the editor's select offers: the visible ones, plus the profile's own.
export function providerChoices(current: string): string[] {
  const visible: string[] = [...editionConfig.llm.visibleProviders];
  return visible.includes(current) ? visible : [...visible, current];
}
