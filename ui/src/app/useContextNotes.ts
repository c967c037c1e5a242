import { useEffect, useMemo, useState } from 'react';
import { getCompanyMetadata, getPatientMetadata } from '../commands';
import type { ConsultationFormData } from '../foundation/types';
import { useCommandAnswer } from '../hooks/useCommandAnswer';

export type ContextNoteKey = 'company' | 'person' | 'arbodienst' | 'doctor' | 'supervisor';

export const contextNoteOrder: { key: ContextNoteKey; label: string; field: keyof ConsultationFormData }[] = [
  { key: 'company', label: 'Company notes', field: 'company_notes' },
  { key: 'person', label: 'Person notes', field: 'person_notes' },
  { key: 'arbodienst', label: 'Arbodienst notes', field: 'arbodienst_notes' },
  { key: 'doctor', label: 'Doctor notes', field: 'doctor_notes' },
  { key: 'supervisor', label: 'Supervisor notes', field: 'supervisor_notes' },
];

const startToggles: Record<ContextNoteKey, boolean> = {
  company: true,
  person: false,
  arbodienst: false,
  doctor: false,
  supervisor: false,
};

export interface PersonNoteSource {
  name: string;
  notes?: string | null;
}

type SetFormData = (update: (prev: ConsultationFormData) => ConsultationFormData) => void;

function noteText(notes: string | null | undefined): string | null {
  return typeof notes === 'string' && notes !== '' ? notes : null;
}

const companyLookupDelayMs = 300;

// The five context notes of the generation controls: their texts looked up in the vault, their
// toggles, and the form fields that carry a note exactly while it is ticked and present. An empty
// vault path is the default vault, where the lookups work as in any other.
export function useContextNotes(
  formData: ConsultationFormData,
  setFormData: SetFormData,
  vaultPath: string,
  persons: PersonNoteSource[],
) {
  const [toggles, setToggles] = useState(startToggles);

  // The company is looked up once the typing pauses (an emptied name at once), then its
  // occupational-health service.
  const companyName = formData.company_name;
  const [lookedUp, setLookedUp] = useState(companyName);
  useEffect(() => {
    const timer = setTimeout(() => setLookedUp(companyName), companyName.trim() === '' ? 0 : companyLookupDelayMs);
    return () => clearTimeout(timer);
  }, [companyName]);
  const company = useCommandAnswer(lookedUp.trim() === '' ? null : `${lookedUp}\n${vaultPath}`, async () => {
    const vp = vaultPath || null;
    const meta = await getCompanyMetadata({ companyName: lookedUp, vaultPath: vp });
    const agency = meta.referral_agency_name || null;
    const agencyNotes = agency
      ? await getCompanyMetadata({ companyName: agency, vaultPath: vp }).then(
          (o) => noteText(o.notes),
          () => null,
        )
      : null;
    return { notes: noteText(meta.notes), agency, agencyNotes };
  }).value;
  const companyNotes = company?.notes ?? null;
  const arbodienstNotes = company?.agencyNotes ?? null;
  const arbodienstName = company?.agency ?? null;

  const personName = formData.patient_name;
  const dateOfBirth = formData.date_of_birth;
  const personKey =
    personName.trim() === '' || dateOfBirth.trim() === '' ? null : `${personName}\n${dateOfBirth}\n${vaultPath}`;
  const personNotes =
    useCommandAnswer(personKey, () =>
      getPatientMetadata({ patient: `${personName} (${dateOfBirth})`, vaultPath: vaultPath || null }).then((record) =>
        noteText(record.notes),
      ),
    ).value ?? null;

  const doctorName = formData.nameCompanyDoctor;
  const supervisorName = formData.supervisor;
  const texts: Record<ContextNoteKey, string | null> = useMemo(() => {
    const notesOf = (name: string) => noteText(persons.find((p) => p.name === name)?.notes);
    return {
      company: companyNotes,
      person: personNotes,
      arbodienst: arbodienstNotes,
      doctor: doctorName ? notesOf(doctorName) : null,
      supervisor: supervisorName ? notesOf(supervisorName) : null,
    };
  }, [companyNotes, personNotes, arbodienstNotes, persons, doctorName, supervisorName]);

  // The form fields follow the toggles and texts at once.
  useEffect(() => {
    setFormData((prev) => {
      let next = prev;
      for (const { key, field } of contextNoteOrder) {
        const want = toggles[key] ? texts[key] : null;
        const have = prev[field];
        if (want === null ? have === undefined : have === want) continue;
        if (next === prev) next = { ...prev };
        if (want === null) delete (next as Partial<ConsultationFormData>)[field];
        else (next as unknown as Record<string, unknown>)[field] = want;
      }
      return next;
    });
  }, [toggles, texts, setFormData]);

  const setToggle = (key: ContextNoteKey, on: boolean) => setToggles((prev) => ({ ...prev, [key]: on }));

  return { toggles, texts, arbodienstName, setToggle };
}
