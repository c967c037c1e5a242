import { describe, expect, it } from 'vitest';
import type { ModelProfile } from '../foundation/types';
import { backgroundNotesBlock, emptyNotes, questionSystemPrompt } from './backgroundNotes';
import { flattenDepartments } from './departments';
import { chosenProfile, questionModelOptions } from './modelOptions';
import { buildRecipient, professionalLabel, sortOrganisations } from './referral';
import { effectiveScope, introText } from './scopeKinds';
import { pickerOptions } from './templatePicker';

const profile = (over: Partial<ModelProfile>): ModelProfile => ({
  id: 'p',
  name: 'P',
  provider: 'anthropic',
  model: 'claude-opus-4-6',
  maxTokens: 32_000,
  temperature: 1,
  ...over,
});

describe('question model options', () => {
  it.each<[string, ModelProfile | undefined, number]>([
    ['a 200k-token model', profile({}), (200_000 - 32_000 - 2_000) * 4],
    ['the extended window, capped', profile({ extendedContext: true }), 3_200_000],
    ['a small local model, at least 50,000', profile({ provider: 'ollama', model: 'llama3', maxTokens: 4096 }), 50_000],
  ])('budget for %s', (_name, p, budget) => {
    expect(questionModelOptions(p, {}).contextBudget).toBe(budget);
  });

  it('falls back to groq without a key when there is no profile at all', () => {
    const options = questionModelOptions(chosenProfile([], 'x'), { anthropic: { apiKey: 'k' } });
    expect([options.provider, options.model, options.apiKey, options.maxTokens, options.temperature]).toEqual([
      'groq',
      '',
      '',
      8192,
      0.5,
    ]);
  });

  it('takes the key and endpoint of the profile provider', () => {
    const options = questionModelOptions(profile({ provider: 'mavrel-cloud' }), {
      'mavrel-cloud': { apiKey: 'c', endpoint: 'https://e' },
    });
    expect([options.apiKey, options.endpoint]).toEqual(['c', 'https://e']);
  });
});

describe('department choices', () => {
  it('flattens the tree depth first with parent paths', () => {
    const tree = [{ name: 'A', children: [{ name: 'B', children: [{ name: 'C' }] }, { name: 'D' }] }, { name: 'E' }];
    expect(flattenDepartments(tree)).toEqual([
      { value: 'A', label: 'A' },
      { value: 'A/B', label: 'A / B' },
      { value: 'A/B/C', label: 'A/B / C' },
      { value: 'A/D', label: 'A / D' },
      { value: 'E', label: 'E' },
    ]);
  });
});

describe('background notes block', () => {
  const notes = {
    ...emptyNotes,
    companyNotes: 'Night shifts.',
    personNotes: 'Prefers mornings.',
    agencyNotes: 'Call first.',
    companyName: 'Acme',
    agencyName: 'Arbo NL',
  };
  it('puts the ticked notes in order under their headings', () => {
    expect(backgroundNotesBlock(notes, { company: true, person: true, agency: true })).toBe(
      '=== BACKGROUND NOTES ===\n## Company notes (Acme)\nNight shifts.\n\n## Person notes\nPrefers mornings.\n\n## Arbodienst notes (Arbo NL)\nCall first.\n=== END OF BACKGROUND NOTES ===',
    );
  });
  it('is empty without ticked notes, and the system prompt is then the question prompt alone', () => {
    const block = backgroundNotesBlock(
      { ...notes, companyNotes: null },
      { company: true, person: false, agency: false },
    );
    expect(block).toBe('');
    expect(questionSystemPrompt(block, 'Answer.')).toBe('Answer.');
    expect(questionSystemPrompt('B', 'Answer.')).toBe('B\n\nAnswer.');
  });
});

describe('scopes', () => {
  it.each([
    [{ patient: 'P', episode: 'E', filename: 'f.md' }, 'I will answer based on this single report.'],
    [{ patient: 'P', episode: 'E' }, 'I will answer based on all reports in this sick leave episode.'],
    [{ patient: 'P', caseId: 'c1' }, 'I will answer based on all reports across all sick leaves for this person.'],
    [{ company: 'Acme' }, 'I will answer based on all reports for every person in this company.'],
  ])('intro for %j', (scope, text) => {
    expect(introText(scope)).toBe(text);
  });
  it('sends company filters with no department for all departments, and the linked-episodes choice for an episode', () => {
    const filters = {
      department: '',
      includeSubDepartments: true,
      fromDate: '2025-03-01',
      toDate: '2026-03-01',
      includeReferences: false,
    };
    expect(effectiveScope({ company: 'Acme', department: 'X' }, filters)).toEqual({
      company: 'Acme',
      includeSubDepartments: true,
      fromDate: '2025-03-01',
      toDate: '2026-03-01',
    });
    expect(effectiveScope({ patient: 'P', episode: 'E' }, filters)).toEqual({
      patient: 'P',
      episode: 'E',
      includeReferences: false,
    });
    expect(effectiveScope({ patient: 'P', episode: 'E', filename: 'f' }, filters)).toEqual({
      patient: 'P',
      episode: 'E',
      filename: 'f',
    });
  });
});

describe('template and pipeline picker', () => {
  const templates = [
    { id: 't2', name: 'Zeta', categories: ['letter'] },
    { id: 't1', name: 'Alpha', categories: ['referral'] },
  ];
  const pipelines = [
    { id: 'p1', name: 'Check', categories: ['qa'], steps: [{}] },
    { id: 'p2', name: 'Report', categories: ['report'], steps: [{}, {}] },
    { id: 'p3', name: 'Deep', categories: ['qa', 'letter'], steps: [{}, {}] },
  ];
  it('lists templates and qa pipelines by name, filtered by category', () => {
    expect(pickerOptions(templates, pipelines, null).map((o) => [o.value, o.label, o.group])).toEqual([
      ['tpl:t1', 'Alpha', 'Templates'],
      ['tpl:t2', 'Zeta', 'Templates'],
      ['pipe:p1', 'Check (1 step)', 'Pipelines'],
      ['pipe:p3', 'Deep (2 steps)', 'Pipelines'],
    ]);
    expect(pickerOptions(templates, pipelines, 'letter').map((o) => o.value)).toEqual(['tpl:t2', 'pipe:p3']);
  });
});

describe('referral recipients', () => {
  it('offers referral organisations first and labels professionals', () => {
    const list = sortOrganisations([
      { name: 'Beta', organization_type: 'client' as const },
      { name: 'Zorg', organization_type: 'referral' as const },
      { name: 'Alpha', organization_type: 'arbodienst' as const },
    ]);
    expect(list.map((o) => o.name)).toEqual(['Zorg', 'Alpha', 'Beta']);
    expect(professionalLabel({ name: 'Dr. Li', title: 'Psychologist', person_id: 'x' })).toBe(
      'Dr. Li — Psychologist · from vault',
    );
    expect(professionalLabel({ name: 'Dr. Li' })).toBe('Dr. Li');
  });
  it('builds the recipient from the organisation and the professional', () => {
    const org = { name: 'Zorg', contact: { phone: '010', postal_code: '1234 AB', city: 'Delft' }, professionals: [] };
    expect(buildRecipient(org, { name: 'Dr. Li', big_registration: '123', specializations: ['CBT'] })).toEqual({
      orgName: 'Zorg',
      orgContact: { phone: '010', email: undefined, address: undefined, postalCode: '1234 AB', city: 'Delft' },
      professional: { name: 'Dr. Li', title: undefined, bigRegistration: '123', specializations: ['CBT'] },
    });
    expect(buildRecipient(undefined, undefined)).toBeUndefined();
  });
});
