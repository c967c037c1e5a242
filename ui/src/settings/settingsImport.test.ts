import { describe, expect, it } from 'vitest';
import type { LlmSettings } from '../foundation/types';
import {
  applySettingsImport,
  checkSettingsFile,
  parseSettingsFile,
  type SettingsWorkingValues,
} from './settingsImport';

const working: SettingsWorkingValues = {
  llm: {
    activeProfileId: 'a',
    credentials: { ollama: { apiKey: 'http://localhost:11434' } },
    profiles: [{ id: 'a', name: 'A', provider: 'ollama', model: 'llama3', maxTokens: 4096, temperature: 0.7 }],
  } satisfies LlmSettings,
  transcriptionProvider: 'mavrel-cloud',
  transcriptionModel: 'transcribing_diarization',
  transcriptionMaxFileSize: 15,
};

describe('settings import', () => {
  it('a flat file adds a first, active profile with the dialog defaults', () => {
    const next = applySettingsImport(working, parseSettingsFile('\uFEFF{"provider":"groq"}'), () => 'new-id');
    expect(next.llm.activeProfileId).toBe('new-id');
    expect(next.llm.profiles[0]).toEqual({
      id: 'new-id',
      name: 'Imported (groq)',
      provider: 'groq',
      model: 'llama-3.3-70b-versatile',
      maxTokens: 8192,
      temperature: 0.5,
    });
    expect(next.llm.profiles).toHaveLength(2);
  });

  it('an empty profile list keeps the profiles but takes the active id; credentials stay', () => {
    const next = applySettingsImport(
      working,
      { llm: { activeProfileId: 'b', profiles: [] }, transcriptionMaxFileSize: 0, transcriptionModel: '' },
      () => 'x',
    );
    expect(next.llm.profiles).toBe(working.llm.profiles);
    expect(next.llm.activeProfileId).toBe('b');
    expect(next.llm.credentials).toBe(working.llm.credentials);
    expect(next.transcriptionMaxFileSize).toBe(15);
    expect(next.transcriptionModel).toBe('transcribing_diarization');
  });

  it.each([
    ['[1]', 'Invalid file: expected a JSON object'],
    ['{"llm":{"profiles":[{"name":"x"}]}}', 'Invalid profile: missing or invalid id.'],
    [
      '{"llm":{"profiles":[{"id":"p","name":"P","provider":"openai","model":"m","maxTokens":1,"temperature":0}]}}',
      'Invalid profile "P": provider must be one of groq, anthropic, ollama, mavrel-cloud.',
    ],
    [
      '{"llm":{"profiles":[{"id":"p","name":"P","provider":"groq","model":"m","maxTokens":0,"temperature":0}]}}',
      'Invalid profile "P": maxTokens must be a positive number.',
    ],
    ['{"provider":"x"}', 'Invalid provider "x". Must be one of: groq, anthropic, ollama, mavrel-cloud.'],
    ['{"transcriptionMaxFileSize":30}', 'Invalid transcription max file size: must be a number between 1 and 25.'],
  ])('refuses %s', (text, message) => {
    expect(() => checkSettingsFile(parseSettingsFile(text))).toThrow(message);
  });
});
