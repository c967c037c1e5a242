import { charLength, containsWholeName, replaceLiteral, replaceWholeName } from './nameMatch';
import { isProtectedMode } from './privacyMode';
import type { ConsultationFormData, PseudonymizeResult, PseudonymMap } from './types';

// Replacing the names of a person and a company by pseudonyms such as "[P001]" before a text
// leaves the computer, and putting them back in the answer.

export const PERSON_PSEUDONYM = '[P001]';
export const COMPANY_PSEUDONYM = '[C001]';

// The text fields of the form in which the person's and company's names are replaced.
export const PSEUDONYMIZED_FIELDS = [
  'patient_memory',
  'patient_details',
  'patient_data',
  'patient_history',
  'case_details',
  'person_notes',
  'company_notes',
  'doctor_notes',
  'supervisor_notes',
  'transcription',
] as const satisfies ReadonlyArray<keyof ConsultationFormData>;

const MIN_NAME_LENGTH = 3;
const BARE_PSEUDONYM = /^[pc]\d{3}$/i;

type NameList = ReadonlyArray<string | null | undefined>;

// The names of the list that still occur as whole names in the text, in list order.
export function findRealNames(text: string, names: NameList): string[] {
  const found: string[] = [];
  for (const raw of names) {
    const name = (raw ?? '').trim();
    if (charLength(name) < MIN_NAME_LENGTH || BARE_PSEUDONYM.test(name)) continue;
    if (!found.includes(name) && containsWholeName(text, name)) found.push(name);
  }
  return found;
}

// Numbers the names, longest first, and replaces each by "[<prefix><nnn>]". A name that does not
// occur still uses up its number.
export function pseudonymizeNames(text: string, names: NameList, prefix = 'C'): PseudonymizeResult {
  if (!isProtectedMode()) return { text, map: [] };
  const distinct: string[] = [];
  for (const raw of names) {
    const name = (raw ?? '').trim();
    if (charLength(name) < MIN_NAME_LENGTH || distinct.includes(name)) continue;
    distinct.push(name);
  }
  const sorted = distinct
    .map((name, index) => ({ name, index }))
    .sort((a, b) => charLength(b.name) - charLength(a.name) || a.index - b.index)
    .map((entry) => entry.name);
  const map: PseudonymMap = [];
  let result = text;
  sorted.forEach((name, position) => {
    const pseudonym = `[${prefix}${String(position + 1).padStart(3, '0')}]`;
    const next = replaceWholeName(result, name, pseudonym);
    if (next !== result) map.push({ real: name, pseudonym });
    result = next;
  });
  return { text: result, map };
}

export function restorePseudonyms(text: string, map: PseudonymMap): string {
  let result = text;
  for (const entry of map) result = replaceLiteral(result, entry.pseudonym, entry.real);
  return result;
}

// The form's fixed pseudonyms: the person becomes "[P001]", the company "[C001]". The names are
// used as given, without trimming or a minimum length.
export function pseudonymizeText(
  text: string,
  personName: string | null | undefined,
  companyName: string | null | undefined,
): string {
  if (!isProtectedMode()) return text;
  const pairs = [
    { name: personName ?? '', pseudonym: PERSON_PSEUDONYM },
    { name: companyName ?? '', pseudonym: COMPANY_PSEUDONYM },
  ];
  if (charLength(pairs[1].name) > charLength(pairs[0].name)) pairs.reverse();
  let result = text;
  for (const pair of pairs) {
    if (pair.name !== '') result = replaceWholeName(result, pair.name, pair.pseudonym);
  }
  return result;
}

export function restoreFormPseudonyms(
  text: string,
  personName: string | null | undefined,
  companyName: string | null | undefined,
): string {
  let result = text;
  if (personName) result = replaceLiteral(result, PERSON_PSEUDONYM, personName);
  if (companyName) result = replaceLiteral(result, COMPANY_PSEUDONYM, companyName);
  return result;
}

export function pseudonymizeFormData<T extends ConsultationFormData>(form: T): T {
  if (!isProtectedMode()) return form;
  const copy: T = {
    ...form,
    patient_name: PERSON_PSEUDONYM,
    first_name: PERSON_PSEUDONYM,
    company_name: COMPANY_PSEUDONYM,
    prefix: '',
    last_name: '',
  };
  for (const field of PSEUDONYMIZED_FIELDS) {
    const value = form[field];
    if (typeof value === 'string' && value !== '') {
      copy[field] = pseudonymizeText(value, form.patient_name, form.company_name);
    }
  }
  return copy;
}

// Every text inside a value, depth first, joined with line feeds.
export function collectStrings(value: unknown): string {
  const texts: string[] = [];
  const walk = (item: unknown): void => {
    if (typeof item === 'string') texts.push(item);
    else if (Array.isArray(item)) item.forEach(walk);
    else if (typeof item === 'object' && item !== null) Object.values(item).forEach(walk);
  };
  walk(value);
  return texts.join('\n');
}
