// Referral recipients: the organisations offered, the professional choice texts and the
// recipient sent with a question.

export interface ContactLike {
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  postal_code?: string | null;
  city?: string | null;
}

export interface ProfessionalLike {
  id?: string | null;
  name?: string | null;
  title?: string | null;
  big_registration?: string | null;
  specializations?: readonly string[] | null;
  person_id?: string | null;
}

export interface ReferralOrganisation {
  name: string;
  contact: ContactLike | null;
  professionals: ProfessionalLike[];
}

export interface RecipientShape {
  orgName?: string;
  orgContact?: { phone?: string; email?: string; address?: string; postalCode?: string; city?: string };
  professional?: { name?: string; title?: string; bigRegistration?: string; specializations?: string[] };
}

// Organisations of type "referral" first, then by name.
export function sortOrganisations<T extends { name: string; organization_type?: string | null }>(
  list: readonly T[],
): T[] {
  return [...list].sort((a, b) => {
    const ra = a.organization_type === 'referral' ? 0 : 1;
    const rb = b.organization_type === 'referral' ? 0 : 1;
    return ra - rb || a.name.localeCompare(b.name);
  });
}

export function professionalLabel(p: ProfessionalLike): string {
  return `${p.name ?? ''}${p.title ? ` — ${p.title}` : ''}${p.person_id ? ' · from vault' : ''}`;
}

export function professionalValue(p: ProfessionalLike, index: number): string {
  return p.id ? p.id : `#${index}`;
}

function text(v: string | null | undefined): string | undefined {
  return typeof v === 'string' ? v : undefined;
}

export function buildRecipient(
  org: ReferralOrganisation | undefined,
  professional: ProfessionalLike | undefined,
): RecipientShape | undefined {
  if (!org && !professional) return undefined;
  const recipient: RecipientShape = {};
  if (org) {
    recipient.orgName = org.name;
    if (org.contact) {
      recipient.orgContact = {
        phone: text(org.contact.phone),
        email: text(org.contact.email),
        address: text(org.contact.address),
        postalCode: text(org.contact.postal_code),
        city: text(org.contact.city),
      };
    }
  }
  if (professional) {
    recipient.professional = {
      name: text(professional.name),
      title: text(professional.title),
      bigRegistration: text(professional.big_registration),
      specializations: professional.specializations ? [...professional.specializations] : undefined,
    };
  }
  return recipient;
}
