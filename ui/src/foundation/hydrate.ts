import { escapePattern } from './nameMatch';
import { templateBody } from './frontmatter';
import { logger } from './logger';
import type { ConsultationFormData, ExpandedFormData, FieldAliasName, Snippet, Template } from './types';

// Filling a template: snippets and other templates are expanded first, then the form's fields.

export const PREVENTIVE_MARKER = 'N.v.t. (Preventief)';

export const PATIENT_DETAILS_SECTIONS: Readonly<Record<string, keyof ConsultationFormData>> = {
  demographics: 'patient_data',
  work: 'work',
  'medical history': 'patient_history',
};

export const DOCTOR_INPUT_SECTIONS: Readonly<Record<string, keyof ConsultationFormData>> = {
  'general observations': 'opmerking',
  "doctor's opinion": 'opmerking_arts',
  'doctors opinion': 'opmerking_arts',
};

// Alias field and the legacy field whose value it takes, in the order they are applied.
export const FIELD_ALIASES: ReadonlyArray<readonly [FieldAliasName, keyof ConsultationFormData]> = [
  ['person_name', 'patient_name'],
  ['person_data', 'patient_data'],
  ['person_history', 'patient_history'],
  ['person_details', 'patient_details'],
  ['professional_input', 'doctor_input'],
  ['professional_name', 'nameCompanyDoctor'],
  ['professional_notes', 'doctor_notes'],
];

export const MAX_HYDRATION_PASSES = 10;

const HEADING = /^##\s+(.*)$/;

// The level-2 sections of a combined field, by target field; a later section wins.
export function readSections(text: string, sections: Readonly<Record<string, string>>): Map<string, string> {
  const collected = new Map<string, string[]>();
  // Lines before the first heading and under a heading not in the map are dropped.
  let target: string | null = null;
  for (const line of text.split('\n')) {
    const heading = HEADING.exec(line);
    if (heading && heading[1].trim() !== '') {
      target = sections[heading[1].trim().toLowerCase()] ?? null;
      if (target) collected.set(target, []);
      continue;
    }
    if (target) collected.get(target)?.push(line);
  }
  const result = new Map<string, string>();
  for (const [field, lines] of collected) result.set(field, lines.join('\n').trim());
  return result;
}

function isBlank(value: unknown): boolean {
  return value === undefined || value === null || String(value).trim() === '';
}

// The form with the sections of the combined fields written into their empty legacy fields and
// the neutral aliases filled.
export function expandFormData<T extends ConsultationFormData>(form: T): T & ExpandedFormData {
  const expanded: Record<string, unknown> = { ...(form as Record<string, unknown> & T) };
  const sectionSets: Array<[string, Readonly<Record<string, string>>]> = [
    [form.patient_details ?? '', PATIENT_DETAILS_SECTIONS],
    [form.doctor_input ?? '', DOCTOR_INPUT_SECTIONS],
  ];
  for (const [text, map] of sectionSets) {
    if (typeof text !== 'string' || text === '') continue;
    for (const [field, value] of readSections(text, map)) {
      if (isBlank(expanded[field])) expanded[field] = value;
    }
  }
  for (const [alias, source] of FIELD_ALIASES) {
    if (isBlank(expanded[alias])) expanded[alias] = expanded[source];
  }
  return expanded as unknown as T & ExpandedFormData;
}

export function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'boolean' || typeof value === 'number') return String(value);
  return JSON.stringify(value) ?? '';
}

export function placeholderPattern(name: string): RegExp {
  return new RegExp(`\\{\\{\\s*${escapePattern(name)}\\s*\\}\\}`, 'giu');
}

function hasPlaceholderOf(text: string, names: string[]): boolean {
  return names.some((name) => placeholderPattern(name).test(text));
}

// Replaces every placeholder of the name; reports whether anything was replaced.
function replacePlaceholder(text: string, name: string, value: string): { text: string; changed: boolean } {
  let changed = false;
  const next = text.replace(placeholderPattern(name), () => {
    changed = true;
    return value;
  });
  return { text: next, changed };
}

function expandLibraryItems(text: string, snippets: readonly Snippet[], templates: readonly Template[]): string {
  const names = [...snippets.map((s) => s.name), ...templates.map((t) => t.name)].filter((n) => n);
  let result = text;
  let passes = 0;
  while (passes < MAX_HYDRATION_PASSES) {
    passes += 1;
    let replaced = false;
    for (const snippet of snippets) {
      if (!snippet.name) continue;
      const step = replacePlaceholder(result, snippet.name, snippet.content ?? '');
      result = step.text;
      replaced ||= step.changed;
    }
    for (const template of templates) {
      if (!template.name) continue;
      const step = replacePlaceholder(result, template.name, templateBody(template.content ?? ''));
      result = step.text;
      replaced ||= step.changed;
    }
    logger.debug(`[Hydrate] Pass ${passes}: ${replaced ? 'replaced placeholders' : 'nothing replaced'}`);
    if (!replaced || !hasPlaceholderOf(result, names)) break;
  }
  if (passes >= MAX_HYDRATION_PASSES) {
    logger.error('❌ HYDRATION ERROR: Max iterations reached! Possible circular reference in snippets/templates.');
    logger.error(
      '   Check your snippets and templates for circular dependencies (e.g., A references B, B references A)',
    );
  }
  return result;
}

// Field values are put in with one pass over the text, so a value that itself holds "{{…}}"
// stays as typed.
function fillFields(text: string, form: ExpandedFormData): string {
  const values = new Map<string, string>();
  const preventive = form.is_preventative === true;
  for (const [name, value] of Object.entries(form)) {
    const key = name.toLowerCase();
    if (values.has(key)) continue;
    values.set(key, name === 'first_sick_day_date' && preventive ? PREVENTIVE_MARKER : fieldText(value));
  }
  return text.replace(/\{\{\s*([^{}]*?)\s*\}\}/g, (whole, name: string) => {
    const value = values.get(name.toLowerCase());
    return value === undefined ? whole : value;
  });
}

// The finished text of a template or prompt. Never fails: unknown placeholders stay in the text
// and are logged.
export function hydrateTemplate(
  text: string,
  snippets: readonly Snippet[],
  form: ConsultationFormData,
  templates: readonly Template[] = [],
  ownName?: string,
): string {
  if (!text) {
    logger.warn('WARNING: No text provided to hydrate!');
    return '';
  }
  const others = templates.filter((t) => ownName === undefined || t.name !== ownName);
  const expanded = expandLibraryItems(text, snippets, others);
  const filled = fillFields(expanded, expandFormData(form));
  const left = filled.match(/\{\{[^}]+\}\}/g);
  if (left) logger.warn('⚠️ Unresolved placeholders found:', left);
  return filled;
}
