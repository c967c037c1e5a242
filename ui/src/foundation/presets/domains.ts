import type { SpecialtyDefinition } from '../types';

// The domains of the Dutch library, and the rules that give a domain list its primary domain.

export const DEFAULT_PRIMARY_DOMAIN = 'Occupational Medicine';

function domain(name: string, icon: string, alwaysCreate = false, isPrimary = false): SpecialtyDefinition {
  const entry: SpecialtyDefinition = { name, icon, hasEpisodes: true, alwaysCreate };
  if (isPrimary) entry.isPrimary = true;
  return entry;
}

export const dutchDomains: SpecialtyDefinition[] = [
  domain('Occupational Medicine', 'Stethoscope', true, true),
  domain('Lab', 'FlaskConical', true),
  domain('Radiology', 'ScanLine'),
  domain('Cardiology', 'Heart'),
  domain('Neurology', 'Brain'),
  domain('Anaesthesiology', 'Syringe'),
  domain('Ophthalmology', 'Eye'),
  domain('Physiotherapy', 'Activity'),
  domain('Psychology', 'BrainCircuit'),
  domain('Psychiatry', 'BrainCog'),
  domain('Orthopaedics', 'Bone'),
  domain('Surgery', 'Scissors'),
  domain('Internal Medicine', 'HeartPulse'),
  domain('Pulmonology', 'Wind'),
  domain('Dermatology', 'Hand'),
  domain('ENT', 'Ear'),
  domain('Urology', 'Droplets'),
  domain('Gynaecology', 'Baby'),
  domain('Rehabilitation Medicine', 'Dumbbell'),
  domain('Occupational Therapy', 'Wrench'),
];

type DomainLike = Pick<SpecialtyDefinition, 'name' | 'hasEpisodes' | 'isPrimary'>;

export function primaryDomainName(domains: ReadonlyArray<DomainLike> | null | undefined): string {
  const list = domains ?? [];
  const marked = list.find((d) => d.isPrimary === true);
  if (marked) return marked.name;
  if (list.some((d) => d.name === DEFAULT_PRIMARY_DOMAIN)) return DEFAULT_PRIMARY_DOMAIN;
  return list.find((d) => d.hasEpisodes)?.name ?? DEFAULT_PRIMARY_DOMAIN;
}

// Marks a primary domain when none is: "Occupational Medicine", else the first with episodes.
export function ensurePrimaryDomain<T extends DomainLike>(domains: T[]): T[] {
  if (domains.length === 0 || domains.some((d) => d.isPrimary === true)) return domains;
  let index = domains.findIndex((d) => d.name === DEFAULT_PRIMARY_DOMAIN);
  if (index < 0) index = domains.findIndex((d) => d.hasEpisodes);
  if (index < 0) return domains;
  return domains.map((d, i) => (i === index ? { ...d, isPrimary: true } : d));
}

// Display labels of the care-type ids that older organisation records store.
export const CARE_TYPE_LABELS: Readonly<Record<string, string>> = {
  psychologist: 'Psycholoog',
  physiotherapist: 'Fysiotherapeut',
  occupational_therapist: 'Ergotherapeut',
  dietitian: 'Diëtist',
  social_worker: 'Maatschappelijk werker',
  coach: 'Coach',
  other: 'Overig',
};

export function careTypeLabel(id: string): string {
  return CARE_TYPE_LABELS[id] ?? id;
}

// Report types of documents saved by hand.
export const MANUAL_REPORT_TYPES = {
  clinicalCorrespondence: 'clinical_correspondence',
  medicalHistory: 'medical_history',
} as const;
