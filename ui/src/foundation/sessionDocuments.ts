import {
  collectStrings,
  extractPlaceholders,
  findRealNames,
  isProtectedMode,
  requestConsent,
  type Snippet,
  type Template,
} from './index';

// The follow-up documents of a consultation ("session documents"): library snippets marked as
// such that the template reaches through its placeholders, each written as a job of its own.

export const CONSULTATION_MARKER = '[[CONSULTATION]]';

const MAX_FOLLOWED_NAMES = 1000;

export interface SessionDocumentMatch {
  snippet: Snippet;
  reportType: string;
  label: string;
}

export function reportTypeSlug(name: string): string {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
}

export function detectSessionDocuments(
  text: string | null | undefined,
  snippets: readonly Snippet[],
  templates: readonly Template[],
): SessionDocumentMatch[] {
  if (!text) return [];
  const lower = (names: string[]) => names.map((n) => n.toLowerCase());
  const queue = lower(extractPlaceholders(text));
  const seen = new Set<string>();
  let taken = 0;
  while (queue.length > 0 && taken < MAX_FOLLOWED_NAMES) {
    const name = queue.shift() as string;
    taken += 1;
    if (seen.has(name)) continue;
    seen.add(name);
    const snippet = snippets.find((s) => s.name.toLowerCase() === name);
    if (snippet) {
      queue.push(...lower(extractPlaceholders(snippet.content ?? '')));
      continue;
    }
    const template = templates.find((t) => t.name.toLowerCase() === name);
    if (template) queue.push(...lower(extractPlaceholders(template.content ?? '')));
  }
  return snippets
    .filter((s) => s.sessionDocument === true && seen.has(s.name.toLowerCase()))
    .map((snippet) => ({
      snippet,
      reportType: snippet.sessionDocumentType?.trim() || reportTypeSlug(snippet.name),
      label: snippet.sessionDocumentLabel?.trim() || snippet.name,
    }));
}

const CONSULTATION_PLACEHOLDER = /\{\{\s*consultation\s*\}\}/gi;

export function withConsultationMarker(prompt: string): string {
  if (new RegExp(CONSULTATION_PLACEHOLDER.source, 'i').test(prompt)) {
    return prompt.replace(CONSULTATION_PLACEHOLDER, CONSULTATION_MARKER);
  }
  return [
    'CONSULTATION REPORT FROM THIS SESSION (use this as the source of truth):',
    '',
    CONSULTATION_MARKER,
    '',
    '---',
    '',
    prompt,
  ].join('\n');
}

export function insertConsultation(prompt: string, consultation: string): string {
  return withConsultationMarker(prompt).split(CONSULTATION_MARKER).join(consultation);
}

export function backgroundRefusalMessage(count: number): string {
  return (
    `Privacy guard: anonymisation left ${count} real name${count === 1 ? '' : 's'}` +
    ' in the outgoing text — background generation was blocked. Nothing was sent.'
  );
}

// In the mode "protected", texts of a background job that still hold a real name need the user's
// consent before they are handed to the back end.
export async function guardBackgroundDispatch(
  payload: unknown,
  names: ReadonlyArray<string | null | undefined>,
): Promise<void> {
  if (!isProtectedMode()) return;
  const leaked = findRealNames(collectStrings(payload), names);
  if (leaked.length > 0 && !(await requestConsent(leaked))) throw new Error(backgroundRefusalMessage(leaked.length));
}
