import { describe, expect, it } from 'vitest';
import type { ModelProfile } from '../foundation/types';
import { liveAnthropicChoices, newProfile, profileSummary, switchProvider } from './profileRules';

const cloud: ModelProfile = {
  id: 'p1',
  name: 'Cloud',
  provider: 'mavrel-cloud',
  model: 'claude-opus-5',
  maxTokens: 16384,
  temperature: 0.4,
  thinking: 'adaptive',
  effort: 'low',
  extendedContext: true,
  promptId: 'consultation_report',
};

describe('model profiles in the settings dialog', () => {
  it.each([
    [{ ...cloud, thinking: 'off', extendedContext: false }, 'Mavrel Cloud · claude-opus-5 · 16K tokens · temp 0.40'],
    [
      { ...cloud, effort: undefined, extendedContext: false },
      'Mavrel Cloud · claude-opus-5 · 16K tokens · temp 0.40 · thinking high',
    ],
    [
      { ...cloud, provider: 'custom', maxTokens: 128000, temperature: 1 },
      'custom · claude-opus-5 · 128K tokens · temp 1.00 · thinking low · 1M ctx',
    ],
  ])('summary of %o', (profile, text) => {
    expect(profileSummary(profile)).toBe(text);
  });

  it('switching to Ollama takes its first model and keeps the other members', () => {
    expect(switchProvider(cloud, 'ollama', null)).toEqual({
      ...cloud,
      provider: 'ollama',
      model: 'llama3',
      maxTokens: 32000,
    });
  });

  it('a provider without models gets an empty model and 4096 tokens', () => {
    expect(switchProvider(cloud, 'elsewhere', null)).toMatchObject({ model: '', maxTokens: 4096 });
  });

  it('a new profile is on the first visible provider', () => {
    expect(newProfile()).toMatchObject({
      name: 'New Profile',
      provider: 'mavrel-cloud',
      model: 'claude-opus-5',
      maxTokens: 128000,
      temperature: 0.5,
    });
  });

  it('the live Anthropic list groups known models apart and appends the rest of the catalogue', () => {
    const list = liveAnthropicChoices([
      { id: 'claude-opus-4-7', display_name: 'Claude Opus 4.7' },
      { id: 'claude-new-9', display_name: 'Claude New 9' },
    ]);
    expect(list[0]).toMatchObject({ id: 'claude-opus-4-7', group: 'Supported Models', maxTokens: 128000 });
    expect(list[1]).toMatchObject({
      id: 'claude-new-9',
      group: 'Other Models',
      maxTokens: 8192,
      contextWindow: 200000,
    });
    expect(list.filter((m) => m.group === 'Local catalogue (not yet on your account)').map((m) => m.id)).not.toContain(
      'claude-opus-4-7',
    );
    expect(list).toHaveLength(2 + 8);
  });
});
