import { getCompanyMetadata, getPatientMetadata } from '../commands';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { emptyNotes, type NotesContext } from './backgroundNotes';

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// Reads the notes one after the other; a failure ends the reading and what was read before it
// is the answer.
async function readNotes(patient: string | undefined, company: string | undefined, vaultPath: string) {
  const vp = vaultPath || null;
  const found: NotesContext = { ...emptyNotes };
  try {
    let companyName = company || null;
    if (patient) {
      const person = await getPatientMetadata({ patient, vaultPath: vp });
      found.personNotes = text(person.notes);
      if (!companyName) {
        const links = person.companies ?? [];
        companyName = (links.find((c) => c.active !== false) ?? links[0])?.name ?? null;
      }
    }
    if (companyName) {
      found.companyName = companyName;
      const meta = await getCompanyMetadata({ companyName, vaultPath: vp });
      found.companyNotes = text(meta.notes);
      const agency = text(meta.referral_agency_name);
      if (agency) {
        found.agencyName = agency;
        const agencyMeta = await getCompanyMetadata({ companyName: agency, vaultPath: vp });
        found.agencyNotes = text(agencyMeta.notes);
      }
    }
  } catch {
    // Notes are optional context: a failed read leaves out what could not be read.
  }
  return found;
}

// The notes of the scope's person, its company (or the person's first active company) and the
// company's occupational-health agency. A failure ends the loading silently; what was read
// before it stays.
export function useDossierNotes(
  patient: string | undefined,
  company: string | undefined,
  vaultPath: string,
): NotesContext {
  const answer = useCommandAnswer(`${patient ?? ''}\n${company ?? ''}\n${vaultPath}`, () =>
    readNotes(patient, company, vaultPath),
  );
  return answer.value ?? emptyNotes;
}
