import { useEffect, useState } from 'react';
import { getCompanyMetadata, getPatientMetadata } from '../commands';
import { useResetOn } from '../hooks/useResetOn';
import { emptyNotes, type NotesContext } from './backgroundNotes';

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// The notes of the scope's person, its company (or the person's first active company) and the
// company's occupational-health agency. A failure ends the loading silently; what was read
// before it stays.
export function useDossierNotes(
  patient: string | undefined,
  company: string | undefined,
  vaultPath: string,
): NotesContext {
  const [notes, setNotes] = useState<NotesContext>(emptyNotes);
  useResetOn(`${patient ?? ''}\n${company ?? ''}\n${vaultPath}`, () => setNotes(emptyNotes));
  useEffect(() => {
    let live = true;
    const vp = vaultPath || null;
    const found: NotesContext = { ...emptyNotes };
    const publish = () => live && setNotes({ ...found });
    void (async () => {
      try {
        let companyName = company || null;
        if (patient) {
          const person = await getPatientMetadata({ patient, vaultPath: vp });
          found.personNotes = text(person.notes);
          publish();
          if (!companyName) {
            const links = person.companies ?? [];
            companyName = (links.find((c) => c.active !== false) ?? links[0])?.name ?? null;
          }
        }
        if (companyName) {
          found.companyName = companyName;
          publish();
          const meta = await getCompanyMetadata({ companyName, vaultPath: vp });
          found.companyNotes = text(meta.notes);
          const agency = text(meta.referral_agency_name);
          publish();
          if (agency) {
            found.agencyName = agency;
            publish();
            const agencyMeta = await getCompanyMetadata({ companyName: agency, vaultPath: vp });
            found.agencyNotes = text(agencyMeta.notes);
            publish();
          }
        }
      } catch {
        // Notes are optional context: a failed read leaves out what could not be read.
      }
    })();
    return () => {
      live = false;
    };
  }, [patient, company, vaultPath]);
  return notes;
}
