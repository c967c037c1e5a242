import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { buildBackgroundNotes, specialtySystemPrompt } from './backgroundNotes';
import { createDefaultFormData } from './formData';
import { expandFormData, hydrateTemplate } from './hydrate';
import type { ConsultationFormData, Snippet, Template } from './types';

const snippet = (name: string, content: string): Snippet => ({ id: name, name, content, categories: [] });
const template = (name: string, content: string): Template => ({ id: name, name, content, categories: [] });
const form = (fields: Partial<ConsultationFormData> = {}): ConsultationFormData => ({
  ...createDefaultFormData('', '', new Date(2026, 2, 4, 9, 5)),
  ...fields,
});

let errors: MockInstance<typeof console.error>;
let warnings: MockInstance<typeof console.warn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('filling a template', () => {
  it('resolves nested snippets in one call', () => {
    const text = hydrateTemplate('Start {{A}}', [snippet('A', 'a({{B}})'), snippet('B', 'plain')], form());
    expect(text).toBe('Start a(plain)');
    expect(errors).not.toHaveBeenCalled();
  });

  it('stops a circular snippet after 10 passes with the two error lines, leaving the placeholder', () => {
    const text = hydrateTemplate('{{loop}}', [snippet('loop', 'x {{loop}}')], form());
    expect(text).toBe(`${'x '.repeat(10)}{{loop}}`);
    expect(errors.mock.calls).toEqual([
      ['❌ HYDRATION ERROR: Max iterations reached! Possible circular reference in snippets/templates.'],
      ['   Check your snippets and templates for circular dependencies (e.g., A references B, B references A)'],
    ]);
    expect(warnings).toHaveBeenCalledWith('⚠️ Unresolved placeholders found:', ['{{loop}}']);
  });

  it('matches names ignoring case and inner spaces, snippet names with spaces and hyphens too', () => {
    const text = hydrateTemplate(
      '{{ Person_Name }} / {{person_name}} / {{ my-note block }}',
      [snippet('My-Note Block', 'N')],
      form({ patient_name: 'Anna' }),
    );
    expect(text).toBe('Anna / Anna / N');
  });

  it('expands another template of the library but never the template into itself', () => {
    const templates = [template('Brief', '---\ncategories: [letter]\n---\nBody of {{Kop}}'), template('Kop', 'HEAD')];
    expect(hydrateTemplate('Brief: {{Brief}}', [], form(), templates, 'Brief')).toBe('Brief: {{Brief}}');
    expect(hydrateTemplate('X {{Brief}}', [], form(), templates, 'Other')).toBe('X Body of HEAD');
  });

  it('inserts values literally and leaves a typed "{{date}}" inside a value as typed', () => {
    const text = hydrateTemplate(
      '{{transcription}} | {{date}} | {{s}}',
      [snippet('s', 'cost $& and $1')],
      form({ transcription: 'Price $& $1 $$ and {{date}} typed' }),
    );
    expect(text).toBe('Price $& $1 $$ and {{date}} typed | 2026-03-04 | cost $& and $1');
  });

  it.each([
    [{ is_preventative: true, first_sick_day_date: '2026-01-01' }, 'N.v.t. (Preventief) true'],
    [{ is_preventative: false, first_sick_day_date: '2026-01-01' }, '2026-01-01 false'],
  ])('writes the first sick day of %j', (fields, expected) => {
    expect(hydrateTemplate('{{first_sick_day_date}} {{is_preventative}}', [], form(fields))).toBe(expected);
  });

  it('warns about unresolved placeholders and an empty text', () => {
    expect(hydrateTemplate('Hi {{unknown thing}}', [], form())).toBe('Hi {{unknown thing}}');
    expect(warnings).toHaveBeenCalledWith('⚠️ Unresolved placeholders found:', ['{{unknown thing}}']);
    expect(hydrateTemplate('', [], form())).toBe('');
    expect(warnings).toHaveBeenCalledWith('WARNING: No text provided to hydrate!');
  });
});

describe('sections and aliases of the form', () => {
  it('fills empty legacy fields from the combined fields, and aliases from their sources', () => {
    const expanded = expandFormData(
      form({
        patient_details: 'ignored\n## Demographics\nm, 45\n### sub\nline\n## Hobbies\ndropped\n## Medical History\nrug',
        patient_history: 'already typed',
        doctor_input: "## Doctors Opinion\nfit\n## doctor's opinion\nhalf fit\n##No space",
        patient_name: 'Anna',
        nameCompanyDoctor: 'Dr. Vos',
      }),
    );
    expect(expanded).toMatchObject({
      patient_data: 'm, 45\n### sub\nline',
      patient_history: 'already typed',
      opmerking_arts: 'half fit\n##No space',
      person_name: 'Anna',
      person_data: 'm, 45\n### sub\nline',
      professional_name: 'Dr. Vos',
    });
    expect(expanded.work).toBe('');
  });

  it('keeps an alias that holds text', () => {
    expect(expandFormData({ ...form({ patient_name: 'Anna' }), person_name: 'Ann' }).person_name).toBe('Ann');
  });
});

describe('background notes', () => {
  it('builds the block in the fixed order, with the company name and the supervisor instruction', () => {
    const notes = buildBackgroundNotes(
      form({
        company_name: 'Zon',
        supervisor_notes: 'Let op werkdruk',
        doctor_notes: 'Dokter',
        company_notes: 'Bedrijf',
      }),
    );
    expect(notes).toBe(
      [
        '=== BACKGROUND NOTES ===',
        '## Company notes (Zon)',
        'Bedrijf',
        '',
        '## Doctor notes',
        'Dokter',
        '',
        '## Supervisor notes — INSTRUCTIE',
        'De supervisor heeft hieronder aandachtspunten meegegeven. Schrijf het verslag eerst zoals normaal, en voeg daarna aan het EINDE van het verslag een aparte sectie toe met de exacte kop:',
        '',
        '### Wat de supervisor waarschijnlijk wil zien',
        '',
        'Adresseer in die sectie elk punt uit deze supervisor-notes, gericht op het huidige consult. Houd het bondig en concreet. Verwijs niet naar deze instructie zelf.',
        '',
        'Supervisor-notes:',
        'Let op werkdruk',
        '=== END OF BACKGROUND NOTES ===',
      ].join('\n'),
    );
    expect(buildBackgroundNotes(form({ person_notes: '' }))).toBe('');
  });

  it('adds the domain prompt after the library prompt', () => {
    const domains = [{ name: 'Lab', systemPrompt: '  Lab rules. ' }, { name: 'ENT' }];
    expect(specialtySystemPrompt(' Base. ', domains, 'Lab')).toBe('Base.\n\nLab rules.');
    expect(specialtySystemPrompt('', domains, 'Lab')).toBe('Lab rules.');
    expect(specialtySystemPrompt('Base.', domains, 'ENT')).toBe('Base.');
  });
});
