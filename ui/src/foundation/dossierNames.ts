import { getPatientMetadata, getPatientsByCompany, type PersonMetadata } from '../commands';
import { errorText } from './errors';
import { findRealNames, isProtectedMode, pseudonymizeNames, type PseudonymMap } from './index';
import { vaultPathArg } from './vaultPathArg';

// The surnames of a dossier question's scope, and the protection of the question by them.

// What a dossier question is about: a person, narrowed perhaps to a specialty, an episode, one
// report or a case; or a company, perhaps one department (with or without those below it) and a
// date range. A scope with a company is a company's.
export interface DossierScope {
  patient?: string;
  specialty?: string | null;
  episode?: string | null;
  filename?: string | null;
  includeReferences?: boolean | null;
  caseId?: string | null;
  company?: string;
  department?: string | null;
  includeSubDepartments?: boolean | null;
  fromDate?: string | null;
  toDate?: string | null;
}

// A refusal to send a question because names would leave the computer; shown unchanged.
export class PrivacyRefusal extends Error {}

export function surnamesOf(records: ReadonlyArray<PersonMetadata | null | undefined>): string[] {
  const names: string[] = [];
  const seen = new Set<string>();
  for (const r of records) {
    const last = typeof r?.last_name === 'string' ? r.last_name.trim() : '';
    if ([...last].length < 3) continue;
    const key = last.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    names.push(last);
  }
  return names.sort((a, b) => b.length - a.length);
}

export async function collectScopeNames(scope: DossierScope, vaultPath: string | null | undefined): Promise<string[]> {
  const vault = vaultPathArg(vaultPath);
  if (scope.company) {
    const persons = await getPatientsByCompany({ companyName: scope.company, vaultPath: vault });
    const records = await Promise.all(persons.map((p) => getPatientMetadata({ patient: p, vaultPath: vault })));
    return surnamesOf(records);
  }
  if (scope.patient) return surnamesOf([await getPatientMetadata({ patient: scope.patient, vaultPath: vault })]);
  return [];
}

export interface ProtectedQuestion {
  prompt: string;
  map: PseudonymMap;
  names: string[];
}

export function leftoverNamesMessage(found: string[]): string {
  const shown = found.slice(0, 3).join(', ') + (found.length > 3 ? ', …' : '');
  return `Question not sent: ${shown} would have been sent as ${found.length > 1 ? 'real names' : 'a real name'}. This vault protects names.`;
}

export async function pseudonymizeQuestion(
  prompt: string,
  systemPrompt: string,
  vaultPath: string | null | undefined,
  scope: DossierScope,
): Promise<ProtectedQuestion> {
  if (!isProtectedMode()) return { prompt, map: [], names: [] };
  let names: string[];
  try {
    names = await collectScopeNames(scope, vaultPath);
  } catch (e) {
    throw new PrivacyRefusal(
      `Could not read this dossier's names, so the question was not sent. This vault protects names, and that check has to succeed first. (${errorText(e)})`,
    );
  }
  const { text, map } = pseudonymizeNames(prompt, names, 'Q');
  const found = [...findRealNames(text, names)];
  for (const n of findRealNames(systemPrompt, names)) if (!found.includes(n)) found.push(n);
  if (found.length > 0) throw new PrivacyRefusal(leftoverNamesMessage(found));
  return { prompt: text, map, names };
}
