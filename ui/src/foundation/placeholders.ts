import type { Completion, CompletionContext, CompletionResult, CompletionSource } from '@codemirror/autocomplete';
import type { Snippet, Template } from './types';

// Placeholder names: the fields a template may name, the names no snippet or template may take,
// and the template editor's suggestions.

export const RESERVED_PLACEHOLDERS: readonly string[] = [
  'date',
  'nameCompanyDoctor',
  'supervisor',
  'patient_name',
  'date_of_birth',
  'company_name',
  'first_sick_day_date',
  'patient_data',
  'patient_history',
  'work',
  'patient_details',
  'transcription',
  'opmerking',
  'opmerking_arts',
  'doctor_input',
  'case_details',
  'Language',
  'is_preventative',
  'company_notes',
  'person_notes',
  'arbodienst_notes',
  'doctor_notes',
  'supervisor_notes',
  'person_name',
  'person_data',
  'person_history',
  'person_details',
  'professional_input',
  'professional_name',
  'professional_notes',
];

export const TEMPLATE_FIELD_PLACEHOLDERS: readonly string[] = [
  'person_name',
  'person_data',
  'person_history',
  'person_details',
  'case_details',
  'professional_input',
  'professional_name',
  'date_of_birth',
  'company_name',
  'first_sick_day_date',
  'work',
  'transcription',
  'Language',
  'date',
  'supervisor',
  'patient_name',
  'patient_data',
  'patient_history',
  'opmerking',
  'opmerking_arts',
  'nameCompanyDoctor',
];

// The names inside "{{…}}", trimmed, each once, in order of first appearance.
export function extractPlaceholders(text: string): string[] {
  const names: string[] = [];
  for (const match of text.matchAll(/\{\{([^}]+)\}\}/g)) {
    const name = match[1].trim();
    if (!names.includes(name)) names.push(name);
  }
  return names;
}

export function findUnknownPlaceholders(
  text: string,
  reserved: Iterable<string>,
  snippetNames: Iterable<string>,
  templateNames: Iterable<string> = [],
): string[] {
  const known = new Set<string>([...reserved, ...snippetNames, ...templateNames]);
  return extractPlaceholders(text).filter((name) => !known.has(name));
}

const TYPED_PLACEHOLDER = /\{\{[\p{L}\p{N}_ -]*$/u;
const WHOLE_PLACEHOLDER = /^\{\{[\p{L}\p{N}_ -]*$/u;

function option(name: string, type: string, detail: string): Completion {
  const text = `{{${name}}}`;
  return { label: text, apply: text, type, detail };
}

// The suggestion source of the template editor: field names, snippets and templates after "{{".
export function placeholderCompletions(
  snippets: ReadonlyArray<Pick<Snippet, 'name'>>,
  templates: ReadonlyArray<Pick<Template, 'name'>>,
): CompletionSource {
  const options: Completion[] = [
    ...TEMPLATE_FIELD_PLACEHOLDERS.map((name) => option(name, 'variable', 'Person data field')),
    ...snippets.map((s) => option(s.name, 'function', 'Custom snippet')),
    ...templates.map((t) => option(t.name, 'class', 'Template')),
  ];
  return (context: CompletionContext): CompletionResult | null => {
    const typed = context.matchBefore(TYPED_PLACEHOLDER);
    if (!typed) return null;
    const closing = context.state.sliceDoc(context.pos, context.pos + 2) === '}}';
    return { from: typed.from, to: closing ? context.pos + 2 : context.pos, options, validFor: WHOLE_PLACEHOLDER };
  };
}
