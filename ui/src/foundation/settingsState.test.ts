import { describe, expect, it } from 'vitest';
import {
  initialSettingsState,
  settingsReducer,
  type SettingsAction,
  type SettingsState,
  type SettingsValues,
} from './settingsState';
import type { LlmSettings, ModelProfile } from './types';

const profile = (id: string): ModelProfile => ({
  id,
  name: id,
  provider: 'anthropic',
  model: 'm',
  maxTokens: 100,
  temperature: 0,
});

const llm = (apiKey = '', ...ids: string[]): LlmSettings => ({
  credentials: { anthropic: { apiKey }, ollama: { apiKey: 'http://127.0.0.1:11434' } },
  profiles: (ids.length ? ids : ['a']).map(profile),
  activeProfileId: ids[0] ?? 'a',
});

const values: SettingsValues = {
  llm: llm(),
  transcriptionProvider: 'groq',
  transcriptionModel: 'whisper',
  transcriptionMaxFileSize: 25,
  useCaseMemory: false,
  vaultPath: '/v',
};
const start = initialSettingsState(values, 'protected');
const edited: SettingsState = {
  ...start,
  temp: { ...values, transcriptionModel: 'other', vaultPath: '/w', llm: llm('', 'b') },
  tempPrivacyMode: 'open',
};

describe('the settings state', () => {
  it.each<[string, SettingsState, SettingsAction, SettingsState]>([
    [
      'a change of the copy leaves the live values alone',
      start,
      { type: 'setTemp', values: { useCaseMemory: true } },
      { ...start, temp: { ...values, useCaseMemory: true } },
    ],
    [
      'opening the dialog puts the live values, the vault path and the mode back into the copy',
      { ...edited, privacyMode: 'open', tempPrivacyMode: 'protected' },
      { type: 'open' },
      { ...edited, privacyMode: 'open', temp: values, tempPrivacyMode: 'open' },
    ],
    [
      'saving makes the copy the live values (the mode is applied on its own)',
      edited,
      { type: 'save' },
      { ...edited, live: edited.temp },
    ],
    [
      'keys from the credential store go into both copies, the Ollama address untouched',
      start,
      { type: 'keysArrived', keys: { anthropic: 'sk-1', ollama: 'x' } },
      { ...start, live: { ...values, llm: llm('sk-1') }, temp: { ...values, llm: llm('sk-1') } },
    ],
    [
      'the vault document replaces the live values it holds and keeps the keys in hand',
      { ...start, live: { ...values, llm: llm('sk-1') } },
      {
        type: 'vaultSettingsLoaded',
        values: { llm: llm('', 'c'), transcriptionMaxFileSize: 50, useCaseMemory: true },
      },
      {
        ...start,
        live: { ...values, llm: llm('sk-1', 'c'), transcriptionMaxFileSize: 50, useCaseMemory: true },
      },
    ],
    [
      'an imported file with profiles replaces the profiles of the copy and keeps its keys and, without one of its own, the active profile',
      { ...start, temp: { ...values, llm: llm('sk-1', 'a') } },
      { type: 'imported', imported: { profiles: [profile('x')], transcriptionModel: 'big' } },
      { ...start, temp: { ...values, transcriptionModel: 'big', llm: { ...llm('sk-1', 'x'), activeProfileId: 'a' } } },
    ],
    [
      'an imported flat profile joins the copy’s profiles at the top and becomes the active one',
      start,
      { type: 'imported', imported: { flatProfile: profile('f'), transcriptionMaxFileSize: 0 } },
      { ...start, temp: { ...values, llm: llm('', 'f', 'a'), transcriptionMaxFileSize: 0 } },
    ],
    [
      'an error and an import result are kept as given',
      start,
      { type: 'setImportResult', result: { type: 'error', message: 'Import error: x' } },
      { ...start, lastImportResult: { type: 'error', message: 'Import error: x' } },
    ],
  ])('%s', (_, state, action, expected) => {
    expect(settingsReducer(state, action)).toEqual(expected);
  });

  it.each<[string, SettingsAction]>([
    ['a value set again', { type: 'setLive', values: { vaultPath: '/v' } }],
    ['keys already held', { type: 'keysArrived', keys: { anthropic: '' } }],
    ['opening on a copy that is the live values', { type: 'open' }],
    ['the mode set again', { type: 'setPrivacyMode', mode: 'protected' }],
  ])('%s changes nothing, so nothing is drawn again', (_, action) => {
    expect(settingsReducer(start, action)).toBe(start);
  });
});
