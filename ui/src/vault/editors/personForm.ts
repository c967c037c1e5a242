// The person editor's record handling: a new record, field edits that leave empty values out,
// the roles, and the record saved after a new person's folder was created.
import type { CompanyLink, PersonMetadata } from '../../commands';
import { sameCompanyName } from '../names';

export type PersonRecord = PersonMetadata;
export type PersonFieldValue = string | number | boolean | string[] | null | undefined;

export function newPersonRecord(): PersonRecord {
  return {
    person_id: '',
    name: '',
    date_of_birth: '',
    companies: [],
    treaters: [],
    linked_organizations: [],
    person_roles: ['client'],
    created_at: 0,
  };
}

export function normalizeLoadedPerson(p: PersonMetadata): PersonRecord {
  return {
    ...p,
    companies: p.companies ?? [],
    treaters: p.treaters ?? [],
    linked_organizations: p.linked_organizations ?? [],
    person_roles: p.person_roles ?? ['client'],
  };
}

// Stores a field's value, or leaves its key out when the value is empty, false or 0.
export function withField(record: PersonRecord, key: string, value: PersonFieldValue): PersonRecord {
  const next: Record<string, unknown> = { ...record };
  const empty = value === undefined || value === null || value === '' || value === false || value === 0;
  if (empty) delete next[key];
  else next[key] = value;
  return next as unknown as PersonRecord;
}

// A field's value as the inputs show it.
export function fieldText(record: PersonRecord, key: string): string {
  const v = (record as unknown as Record<string, unknown>)[key];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}

export function hasClientRole(roles: readonly string[] | undefined): boolean {
  return (roles ?? []).some((r) => r === 'client' || r === 'patient');
}

// The roles after ticking or unticking one; a change that would leave no role is ignored.
export function toggledRoles(roles: readonly string[], role: 'client' | 'professional', on: boolean): string[] {
  let next: string[];
  if (role === 'client') {
    next = on
      ? hasClientRole(roles)
        ? [...roles]
        : [...roles, 'client']
      : roles.filter((r) => r !== 'client' && r !== 'patient');
  } else {
    next = on
      ? roles.includes('professional')
        ? [...roles]
        : [...roles, 'professional']
      : roles.filter((r) => r !== 'professional');
  }
  return next.length === 0 ? [...roles] : next;
}

// The record stored right after `create_patient`: the form wins, except for the identity the
// back end gave the new person; the links it created come first.
export function mergeCreatedPerson(created: PersonMetadata, form: PersonRecord): PersonRecord {
  const createdLinks = created.companies ?? [];
  const extra: CompanyLink[] = (form.companies ?? []).filter(
    (l) => !createdLinks.some((c) => sameCompanyName(c.name, l.name)),
  );
  return {
    ...created,
    ...form,
    person_id: created.person_id,
    name: created.name,
    date_of_birth: created.date_of_birth,
    created_at: created.created_at,
    companies: [...createdLinks, ...extra],
    person_roles: form.person_roles,
  };
}

export function impliedFolderName(name: string, dateOfBirth: string): string {
  return `${name.trim()} (${dateOfBirth.trim()})`;
}
