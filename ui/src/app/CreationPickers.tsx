import { localDateString } from '../foundation/formData';
import type { SpecialtyDefinition } from '../foundation/types';
import type { EpisodeTarget } from './types';
import { nameBeforeParen } from './vaultNaming';
import { ItemPicker } from './views';

export interface CaseOption {
  id: string;
  label: string;
}

export interface CreationPickersProps {
  specialties: SpecialtyDefinition[];
  // Domain names each person folder already has.
  personDomains: (patient: string) => string[];
  addSpecialtyModal: { patient: string } | null;
  setAddSpecialtyModal: (v: null) => void;
  onConfirmAddSpecialties: (names: string[]) => void;
  newCaseModal: { patient: string } | null;
  setNewCaseModal: (v: null) => void;
  onConfirmCreateCase: (label: string, names: string[]) => void;
  linkToCaseModal: (EpisodeTarget & { cases: CaseOption[] }) | null;
  setLinkToCaseModal: (v: null) => void;
  onConfirmLinkToCase: (label: string, ids: string[]) => void;
  newEpisodeModal: { patient: string; specialty: string } | null;
  setNewEpisodeModal: (v: null) => void;
  onConfirmNewEpisode: (date: string) => void;
  newConsultationModal: EpisodeTarget | null;
  setNewConsultationModal: (v: null) => void;
  onConfirmNewConsultation: (date: string) => void;
  closeEpisodeModal: EpisodeTarget | null;
  setCloseEpisodeModal: (v: null) => void;
  onConfirmCloseEpisode: (date: string) => void;
}

// The six dialogs built on the item picker: new domain, new case, link to case, new episode, new
// session and close episode. Each is mounted only while its target is set, so it starts empty.
export function CreationPickers(p: CreationPickersProps) {
  const starredFirst = [...p.specialties].sort((a, b) => Number(Boolean(b.starred)) - Number(Boolean(a.starred)));
  return (
    <>
      {p.addSpecialtyModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setAddSpecialtyModal(null)}
          title="Add Domain"
          description="Select one or more domains to add to this person's dossier."
          items={starredFirst.map((s) => {
            const exists = p.personDomains(p.addSpecialtyModal!.patient).includes(s.name);
            return {
              id: s.name,
              label: s.starred ? `★ ${s.name}` : s.name,
              disabled: exists,
              disabledReason: exists ? 'already exists' : undefined,
            };
          })}
          multiple
          confirmLabel="Add Selected"
          onConfirm={(ids: string[]) => p.onConfirmAddSpecialties(ids)}
        />
      )}
      {p.newCaseModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setNewCaseModal(null)}
          title="New Case"
          description="Create a case to group related episodes across domains. Optionally select domains involved in this case."
          items={p.specialties
            .filter((s) => s.name !== 'Occupational Medicine')
            .map((s) => ({ id: s.name, label: s.name }))}
          multiple
          textInputLabel="Case name"
          textInputPlaceholder="e.g., Ankle fracture, Annual check-up"
          requireTextInput
          confirmLabel="Create Case"
          onConfirmWithText={(text: string, ids: string[]) => p.onConfirmCreateCase(text, ids)}
        />
      )}
      {p.linkToCaseModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setLinkToCaseModal(null)}
          title="Link Episode to Case"
          description="Link this episode to an existing case, or create a new one."
          items={p.linkToCaseModal.cases.map((c) => ({ id: c.id, label: c.label }))}
          multiple={false}
          textInputLabel="Or create new case"
          textInputPlaceholder="e.g., Ankle fracture"
          confirmLabel="Link"
          onConfirmWithText={(text: string, ids: string[]) => p.onConfirmLinkToCase(text, ids)}
        />
      )}
      {p.newEpisodeModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setNewEpisodeModal(null)}
          title="New Episode"
          description={`Create a new episode under ${p.newEpisodeModal.specialty} for ${nameBeforeParen(p.newEpisodeModal.patient)}.`}
          items={[]}
          textInputLabel="Episode date"
          textInputType="date"
          requireTextInput
          confirmLabel="Create Episode"
          onConfirmWithText={(text: string) => p.onConfirmNewEpisode(text)}
        />
      )}
      {p.newConsultationModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setNewConsultationModal(null)}
          title="New Session"
          description={`Add a session date for ${p.newConsultationModal.specialty} > ${p.newConsultationModal.episode.replace('Episode_', 'Episode ')}.`}
          items={[]}
          textInputLabel="Session date"
          textInputType="date"
          requireTextInput
          confirmLabel="Create Session"
          onConfirmWithText={(text: string) => p.onConfirmNewConsultation(text)}
        />
      )}
      {p.closeEpisodeModal && (
        <ItemPicker
          isOpen
          onClose={() => p.setCloseEpisodeModal(null)}
          title="Close Episode"
          description={`Set the closing date for this episode (${nameBeforeParen(p.closeEpisodeModal.patient)}).`}
          items={[]}
          textInputLabel="Closing date"
          textInputType="date"
          textInputDefault={localDateString()}
          requireTextInput
          confirmLabel="Close Episode"
          onConfirmWithText={(text: string) => p.onConfirmCloseEpisode(text)}
        />
      )}
    </>
  );
}
