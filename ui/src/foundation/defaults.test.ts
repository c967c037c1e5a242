// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { createDefaultFormData } from './formData';
import { characterBudgetFor, contextWindowFor, modelCapabilities } from './models';
import {
  addMissingDefaultProfiles,
  loadStoredLlmSettings,
  mergeLocalKeys,
  readVaultSettingsLlm,
  storeLlmSettings,
} from './profiles';
import { readStoredFlag, readStoredJson, readStoredNumber } from './storage';
import type { LlmSettings } from './types';

let errors: MockInstance<typeof console.error>;
beforeEach(() => {
  localStorage.clear();
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('context windows and the dossier budget', () => {
  it.each([
    ['anthropic', 'claude-opus-4-7', true, 1_000_000],
    ['anthropic', 'claude-opus-4-7', false, 200_000],
    ['anthropic', 'some-new-model', true, 1_000_000],
    ['groq', 'moonshotai/kimi-k2-instruct', false, 200_000],
    ['mavrel-cloud', 'claude-opus-4-7', false, 1_000_000],
    ['mavrel-cloud', 'claude-opus-4-7', true, 1_000_000],
    ['ollama', 'llama3', true, 8_192],
    ['ollama', 'not-in-catalogue', false, 50_000],
    ['unknown', 'llama3', false, 50_000],
  ])('%s / %s (extended %s) has %i tokens', (provider, model, extended, window) => {
    expect(contextWindowFor(provider, model, extended)).toBe(window);
  });

  it.each([
    [200_000, 128_000, 280_000],
    [8_192, 32_000, 50_000],
    [1_000_000, 8_192, 3_200_000],
  ])('window %i with %i output tokens gives %i characters', (window, output, budget) => {
    expect(characterBudgetFor(window, output)).toBe(budget);
  });

  it('gives an unknown model the default capabilities', () => {
    expect(modelCapabilities('gpt-x')).toEqual({
      maxTokens: 8_192,
      contextWindow: 200_000,
      supportsThinking: false,
      supports1M: false,
    });
    expect(modelCapabilities('claude-opus-4-5-20251101')).toEqual({
      maxTokens: 64_000,
      contextWindow: 200_000,
      supportsThinking: true,
      supports1M: true,
    });
  });
});

describe('a new consultation', () => {
  it('carries the local date and time, also just after midnight', () => {
    const form = createDefaultFormData('Dr. Vos', 'Dr. Bos', new Date(2026, 0, 9, 0, 30));
    expect(form).toMatchObject({
      date: '2026-01-09',
      appointment_datetime: '2026-01-09T00:30',
      nameCompanyDoctor: 'Dr. Vos',
      supervisor: 'Dr. Bos',
      Language: 'Dutch',
      is_preventative: false,
      is_private: false,
    });
  });
});

describe('local storage', () => {
  it('logs an unreadable JSON value with its key and uses the default', () => {
    localStorage.setItem('mv_snippets', '[{broken');
    expect(readStoredJson('mv_snippets', [])).toEqual([]);
    expect(errors).toHaveBeenCalledTimes(1);
    expect(errors.mock.calls[0][0]).toBe('Failed to parse localStorage key "mv_snippets":');
  });

  it.each([['abc'], [''], ['12px']])('logs the number %j once and gives 15', (raw) => {
    localStorage.setItem('mv_max_file_size', raw);
    expect(readStoredNumber('mv_max_file_size', 15)).toBe(15);
    expect(errors.mock.calls).toEqual([[`Invalid numeric value for localStorage key "mv_max_file_size": "${raw}"`]]);
  });

  it('reads numbers and flags', () => {
    localStorage.setItem('mv_max_file_size', '20');
    localStorage.setItem('mv_use_case_memory', 'TRUE');
    expect(readStoredNumber('mv_max_file_size', 15)).toBe(20);
    expect(readStoredFlag('mv_use_case_memory', false)).toBe(false);
    expect(readStoredFlag('mv_show_vault', true)).toBe(true);
  });
});

const names = (settings: LlmSettings) => settings.profiles.map((p) => p.name);

describe('model settings at start', () => {
  it('shows the local and the cloud profile on a fresh installation, the cloud one active', () => {
    const settings = loadStoredLlmSettings();
    expect(names(settings)).toEqual(['Llama 3 (Local)', 'Mavrel Cloud (Opus 5)']);
    expect(settings.activeProfileId).toBe('default-mavrel-cloud');
    expect(settings.credentials.ollama.apiKey).toBe('http://localhost:11434');
  });

  it('migrates a single legacy key of provider "anthropic"', () => {
    localStorage.setItem('mv_provider', 'anthropic');
    localStorage.setItem('mv_api_key', 'sk-ant-1');
    const settings = loadStoredLlmSettings();
    expect(names(settings)).toEqual([
      'Anthropic (Migrated)',
      'Llama 3.3 70B (Groq)',
      'Llama 3 (Local)',
      'Mavrel Cloud (Opus 5)',
    ]);
    expect(settings.profiles[0]).toMatchObject({
      id: 'migrated-active',
      model: 'llama-3.3-70b-versatile',
      maxTokens: 128_000,
      temperature: 1,
    });
    expect(settings.activeProfileId).toBe('migrated-active');
    expect(settings.credentials).toEqual({
      anthropic: { apiKey: 'sk-ant-1' },
      groq: { apiKey: '' },
      ollama: { apiKey: 'http://localhost:11434' },
    });
  });

  it('takes the legacy key map, numbers and model', () => {
    localStorage.setItem('mv_api_keys', JSON.stringify({ groq: 'gsk', ollama: 'http://box:11434' }));
    localStorage.setItem('mv_model', 'qwen/qwen3-32b');
    localStorage.setItem('mv_max_tokens', '4000');
    localStorage.setItem('mv_temperature', '0.3');
    localStorage.setItem('mv_api_key', 'ignored');
    const settings = loadStoredLlmSettings();
    expect(settings.profiles[0]).toMatchObject({
      name: 'Groq (Migrated)',
      model: 'qwen/qwen3-32b',
      maxTokens: 4000,
      temperature: 0.3,
    });
    expect(settings.credentials.groq.apiKey).toBe('gsk');
    expect(settings.credentials.ollama.apiKey).toBe('http://box:11434');
  });

  it('stores the settings without provider keys but with the Ollama address, and completes the profiles on reading', () => {
    storeLlmSettings({
      activeProfileId: 'default-ollama',
      credentials: {
        anthropic: { apiKey: 'sk-secret' },
        ollama: { apiKey: 'http://box:11434' },
        'mavrel-cloud': { apiKey: 'cloud-secret', endpoint: 'https://proxy' },
      },
      profiles: [
        { id: 'default-ollama', name: 'Mine', provider: 'ollama', model: 'llama3', maxTokens: 1000, temperature: 0.1 },
      ],
    });
    const raw = localStorage.getItem('mv_llm_settings') ?? '';
    expect(raw).not.toContain('secret');
    const settings = loadStoredLlmSettings();
    expect(settings.credentials['mavrel-cloud']).toEqual({ apiKey: '', endpoint: 'https://proxy' });
    expect(settings.credentials.ollama.apiKey).toBe('http://box:11434');
    expect(settings.profiles.map((p) => p.id)).toEqual([
      'default-ollama',
      'default-anthropic',
      'default-anthropic-1m',
      'default-groq',
      'default-mavrel-cloud',
    ]);
  });
});

describe('model settings of a vault settings document', () => {
  it('migrates the flat form with only keys to a Groq profile', () => {
    const settings = readVaultSettingsLlm({ apiKeys: { groq: 'g' } });
    expect(settings?.profiles[0]).toMatchObject({
      name: 'Groq (Migrated)',
      model: 'llama-3.3-70b-versatile',
      maxTokens: 128_000,
      temperature: 1,
    });
    expect(readVaultSettingsLlm({ transcriptionModel: 'x' })).toBeNull();
  });

  it('keeps the page key where the stored entry has none, with the stored endpoint', () => {
    const local = {
      ...addMissingDefaultProfiles({ activeProfileId: 'a', credentials: {}, profiles: [] }),
      credentials: { 'mavrel-cloud': { apiKey: 'mine', endpoint: 'old' } },
    };
    const loaded: LlmSettings = {
      activeProfileId: 'a',
      profiles: [],
      credentials: { 'mavrel-cloud': { apiKey: '', endpoint: 'new' } },
    };
    expect(mergeLocalKeys(loaded, local).credentials['mavrel-cloud']).toEqual({ apiKey: 'mine', endpoint: 'new' });
  });
});
