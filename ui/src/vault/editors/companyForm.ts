// The company editor's form: its values for a new organisation, the mapping to and from the
// organisation record, the deadline input and the website import's filling of empty fields.
import type {
  CaregiverProfessional,
  CompanyMetadata,
  DepartmentNode,
  OrganizationContact,
  OrganizationType,
  ReferralType,
} from '../../commands';

export interface ContactForm {
  phone: string;
  email: string;
  address: string;
  postalCode: string;
  city: string;
  website: string;
  contactUrl: string;
  aanmeldenUrl: string;
}

export interface ProfessionalForm {
  id: string;
  personId: string;
  name: string;
  title: string;
  bigRegistration: string;
  specializations: string[];
  directEmail: string;
  directPhone: string;
  acceptingNewPatients: boolean;
  notes: string;
}

export interface CompanyForm {
  name: string;
  organizationType: OrganizationType;
  referralType: ReferralType;
  referralAgencyName: string;
  notes: string;
  departments: DepartmentNode[];
  deadlineHours: number | null;
  careTypes: string[];
  professionals: ProfessionalForm[];
  contact: ContactForm;
  averageWaitTimeDays: number | null;
  acceptsBedrijfsartsReferral: boolean;
  insuranceNotes: string;
}

export const CONTACT_KEYS: (keyof ContactForm)[] = [
  'phone',
  'email',
  'address',
  'postalCode',
  'city',
  'website',
  'contactUrl',
  'aanmeldenUrl',
];

const CONTACT_RECORD_KEYS: Record<keyof ContactForm, string> = {
  phone: 'phone',
  email: 'email',
  address: 'address',
  postalCode: 'postal_code',
  city: 'city',
  website: 'website',
  contactUrl: 'contact_url',
  aanmeldenUrl: 'aanmelden_url',
};

export function emptyContact(): ContactForm {
  return { phone: '', email: '', address: '', postalCode: '', city: '', website: '', contactUrl: '', aanmeldenUrl: '' };
}

export function newCompanyForm(name: string): CompanyForm {
  return {
    name,
    organizationType: 'client',
    referralType: 'direct',
    referralAgencyName: '',
    notes: '',
    departments: [],
    deadlineHours: null,
    careTypes: [],
    professionals: [],
    contact: emptyContact(),
    averageWaitTimeDays: null,
    acceptsBedrijfsartsReferral: true,
    insuranceNotes: '',
  };
}

export function newProfessional(over: Partial<ProfessionalForm> = {}): ProfessionalForm {
  return {
    id: crypto.randomUUID(),
    personId: '',
    name: '',
    title: '',
    bigRegistration: '',
    specializations: [],
    directEmail: '',
    directPhone: '',
    acceptingNewPatients: true,
    notes: '',
    ...over,
  };
}

const ORG_TYPES: OrganizationType[] = ['client', 'arbodienst', 'referral'];
const REFERRAL_TYPES: ReferralType[] = ['direct', 'arbodienst', 'other'];

export function formFromCompany(c: CompanyMetadata): CompanyForm {
  const contact = c.contact ?? {};
  const contactForm = emptyContact();
  for (const k of CONTACT_KEYS) {
    const v = (contact as Record<string, unknown>)[CONTACT_RECORD_KEYS[k]];
    contactForm[k] = typeof v === 'string' ? v : '';
  }
  return {
    name: c.name,
    organizationType: c.organization_type && ORG_TYPES.includes(c.organization_type) ? c.organization_type : 'client',
    referralType: c.referral_type && REFERRAL_TYPES.includes(c.referral_type) ? c.referral_type : 'direct',
    referralAgencyName: c.referral_agency_name ?? '',
    notes: c.notes ?? '',
    departments: c.departments ?? [],
    deadlineHours: typeof c.deadline_hours === 'number' ? c.deadline_hours : null,
    careTypes: c.care_types ?? [],
    professionals: (c.professionals ?? []).map((p) => ({
      id: p.id,
      personId: p.person_id ?? '',
      name: p.name ?? '',
      title: p.title ?? '',
      bigRegistration: p.big_registration ?? '',
      specializations: p.specializations ?? [],
      directEmail: p.direct_email ?? '',
      directPhone: p.direct_phone ?? '',
      acceptingNewPatients: p.accepting_new_patients ?? true,
      notes: p.notes ?? '',
    })),
    contact: contactForm,
    averageWaitTimeDays: typeof c.average_wait_time_days === 'number' ? c.average_wait_time_days : null,
    acceptsBedrijfsartsReferral: c.accepts_bedrijfsarts_referral ?? true,
    insuranceNotes: c.insurance_notes ?? '',
  };
}

const orNull = (s: string): string | null => (s === '' ? null : s);

// The record to save. The id and the name of a professional are always sent as texts (an
// unnamed professional has the empty name), since the record requires both; a null there
// would make the whole save fail.
export function companyFromForm(f: CompanyForm, base: CompanyMetadata | null = null): CompanyMetadata {
  const healthcare = f.organizationType === 'referral';
  const professionals: CaregiverProfessional[] = f.professionals.map((p) => ({
    id: p.id,
    person_id: orNull(p.personId),
    name: p.name,
    title: orNull(p.title),
    big_registration: orNull(p.bigRegistration),
    specializations: p.specializations.length > 0 ? p.specializations : null,
    direct_email: orNull(p.directEmail),
    direct_phone: orNull(p.directPhone),
    accepting_new_patients: p.acceptingNewPatients,
    notes: orNull(p.notes),
  }));
  const contact: OrganizationContact = {};
  for (const k of CONTACT_KEYS)
    (contact as Record<string, string | null>)[CONTACT_RECORD_KEYS[k]] = orNull(f.contact[k]);
  return {
    ...(base ?? {}),
    name: f.name,
    organization_type: f.organizationType || 'client',
    referral_type: f.referralType,
    referral_agency_name: orNull(f.referralAgencyName),
    notes: orNull(f.notes),
    departments: f.departments.length > 0 ? f.departments : null,
    deadline_hours: healthcare ? null : f.deadlineHours,
    care_types: healthcare && f.careTypes.length > 0 ? f.careTypes : null,
    professionals: healthcare && professionals.length > 0 ? professionals : null,
    contact: healthcare ? contact : null,
    average_wait_time_days: healthcare && f.averageWaitTimeDays ? f.averageWaitTimeDays : null,
    accepts_bedrijfsarts_referral: healthcare ? f.acceptsBedrijfsartsReferral : null,
    insurance_notes: healthcare ? orNull(f.insuranceNotes) : null,
  };
}

// The deadline input: empty gives none; anything else is rounded down first and kept only as
// a whole number of at least 1, so 0.5 can never become a deadline of zero hours.
export function parseDeadlineInput(text: string): number | null | 'invalid' {
  if (text.trim() === '') return null;
  const n = Math.floor(Number(text));
  if (!Number.isFinite(n) || n < 1) return 'invalid';
  return n;
}

const CARE_TYPE_LABELS: Record<string, string> = {
  psychologist: 'Psycholoog',
  physiotherapist: 'Fysiotherapeut',
  occupational_therapist: 'Ergotherapeut',
  dietitian: 'Diëtist',
  social_worker: 'Maatschappelijk werker',
  coach: 'Coach',
  other: 'Overig',
};

export function careTypeLabel(value: string): string {
  return CARE_TYPE_LABELS[value] ?? value;
}

export function importSystemPrompt(professionTypes: string[]): string {
  return [
    'You extract structured contact details for a Dutch healthcare practice (caregiver) from the plain text of its website. Respond with ONLY a JSON object, no prose, matching exactly this shape:',
    '{"name": string, "contact": {"phone": string, "email": string, "address": string, "postalCode": string, "city": string, "website": string, "contactUrl": string, "aanmeldenUrl": string}, "careTypes": string[], "averageWaitTimeDays": number, "professionals": [{"name": string, "title": string, "bigRegistration": string, "specializations": string[], "directEmail": string, "directPhone": string}], "notesSummary": string}',
    'Rules:',
    '- Omit any field you cannot find on the page.',
    `- careTypes: use these values where possible: ${professionTypes.join(', ')}; otherwise a short free-text label.`,
    '- contactUrl is the contact page; aanmeldenUrl is the registration (aanmelden) page.',
    '- notesSummary: a short Markdown summary in Dutch of other useful information (opening hours, approach, reimbursement).',
  ].join('\n');
}

// The JSON object of a model reply: the text from its first "{" to its last "}".
export function extractJsonObject(reply: string): unknown {
  const start = reply.indexOf('{');
  const end = reply.lastIndexOf('}');
  if (start < 0 || end < start) throw new Error('De AI gaf geen geldige JSON terug.');
  return JSON.parse(reply.slice(start, end + 1)) as unknown;
}

const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');
const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Fills only the empty fields of the form from the imported details; gives the new form and
// the names of what it filled.
export function applyWebsiteImport(form: CompanyForm, data: unknown): { form: CompanyForm; filled: string[] } {
  const d = isObj(data) ? data : {};
  const next: CompanyForm = { ...form, contact: { ...form.contact } };
  const filled: string[] = [];
  if (!next.name.trim() && text(d.name)) {
    next.name = text(d.name);
    filled.push('naam');
  }
  const contact = isObj(d.contact) ? d.contact : {};
  for (const k of CONTACT_KEYS) {
    if (!next.contact[k] && text(contact[k])) {
      next.contact[k] = text(contact[k]);
      filled.push(k);
    }
  }
  if (next.careTypes.length === 0 && Array.isArray(d.careTypes)) {
    const types = [...new Set(d.careTypes.map(text).filter((t) => t !== ''))];
    if (types.length > 0) {
      next.careTypes = types;
      filled.push('zorgtypes');
    }
  }
  if (
    next.averageWaitTimeDays === null &&
    typeof d.averageWaitTimeDays === 'number' &&
    Number.isFinite(d.averageWaitTimeDays)
  ) {
    next.averageWaitTimeDays = d.averageWaitTimeDays;
    filled.push('wachttijd');
  }
  if (next.professionals.length === 0 && Array.isArray(d.professionals)) {
    const pros = d.professionals.filter(isObj).filter((p) => text(p.name) !== '');
    if (pros.length > 0) {
      next.professionals = pros.map((p) =>
        newProfessional({
          name: text(p.name),
          title: text(p.title),
          bigRegistration: text(p.bigRegistration),
          specializations: Array.isArray(p.specializations) ? p.specializations.map(text).filter((s) => s !== '') : [],
          directEmail: text(p.directEmail),
          directPhone: text(p.directPhone),
        }),
      );
      filled.push(`${pros.length} professional(s)`);
    }
  }
  const summary = text(d.notesSummary);
  if (summary) {
    next.notes = next.notes.trim() ? `${next.notes}\n\n${summary}` : summary;
    filled.push('notities');
  }
  return { form: next, filled };
}
