// The block of background notes that goes before the dossier question prompt.

export interface NotesContext {
  companyNotes: string | null;
  personNotes: string | null;
  agencyNotes: string | null;
  companyName: string | null;
  agencyName: string | null;
}

export interface NotesChoice {
  company: boolean;
  person: boolean;
  agency: boolean;
}

export const emptyNotes: NotesContext = {
  companyNotes: null,
  personNotes: null,
  agencyNotes: null,
  companyName: null,
  agencyName: null,
};

function named(title: string, name: string | null): string {
  return name ? `${title} (${name})` : title;
}

export function backgroundNotesBlock(notes: NotesContext, choice: NotesChoice): string {
  const parts: string[] = [];
  if (choice.company && notes.companyNotes)
    parts.push(`${named('## Company notes', notes.companyName)}\n${notes.companyNotes}`);
  if (choice.person && notes.personNotes) parts.push(`## Person notes\n${notes.personNotes}`);
  if (choice.agency && notes.agencyNotes)
    parts.push(`${named('## Arbodienst notes', notes.agencyName)}\n${notes.agencyNotes}`);
  if (parts.length === 0) return '';
  return `=== BACKGROUND NOTES ===\n${parts.join('\n\n')}\n=== END OF BACKGROUND NOTES ===`;
}

export function questionSystemPrompt(block: string, dossierQaPrompt: string): string {
  return block ? `${block}\n\n${dossierQaPrompt}` : dossierQaPrompt;
}
