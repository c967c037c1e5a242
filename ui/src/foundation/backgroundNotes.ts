import type { ConsultationFormData, SpecialtyDefinition } from './types';

// The block of background notes put ahead of the system prompt, and a domain's own prompt.

export const SUPERVISOR_INSTRUCTION_LINES: readonly string[] = [
  '## Supervisor notes — INSTRUCTIE',
  'De supervisor heeft hieronder aandachtspunten meegegeven. Schrijf het verslag eerst zoals normaal, en voeg daarna aan het EINDE van het verslag een aparte sectie toe met de exacte kop:',
  '',
  '### Wat de supervisor waarschijnlijk wil zien',
  '',
  'Adresseer in die sectie elk punt uit deze supervisor-notes, gericht op het huidige consult. Houd het bondig en concreet. Verwijs niet naar deze instructie zelf.',
  '',
  'Supervisor-notes:',
];

function filled(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

export function buildBackgroundNotes(form: ConsultationFormData): string {
  const parts: string[] = [];
  const add = (heading: string, text: unknown) => {
    if (filled(text)) parts.push(`${heading}\n${text}`);
  };
  add('## Patient memory (AI-maintained case summary)', form.patient_memory);
  add(`## Company notes${form.company_name ? ` (${form.company_name})` : ''}`, form.company_notes);
  add('## Person notes', form.person_notes);
  add('## Arbodienst notes', form.arbodienst_notes);
  add('## Doctor notes', form.doctor_notes);
  add(SUPERVISOR_INSTRUCTION_LINES.join('\n'), form.supervisor_notes);
  if (parts.length === 0) return '';
  return `=== BACKGROUND NOTES ===\n${parts.join('\n\n')}\n=== END OF BACKGROUND NOTES ===`;
}

// The library's system prompt followed by the chosen domain's own prompt.
export function specialtySystemPrompt(
  base: string | null | undefined,
  domains: ReadonlyArray<Pick<SpecialtyDefinition, 'name' | 'systemPrompt'>> | null | undefined,
  name: string | null | undefined,
): string {
  const own = (base ?? '').trim();
  const domain = (domains ?? []).find((d) => d.name === name);
  const extra = (domain?.systemPrompt ?? '').trim();
  if (own && extra) return `${own}\n\n${extra}`;
  return own || extra;
}
