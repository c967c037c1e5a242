import { localDateKey } from '../foundation/calendarDates';
import { usePersonEntry } from '../hooks/usePersonEntry';
import { useDialogs } from './dialogs/dialogsContext';
import { usePage } from './pageContext';
import { nameBeforeParen } from './vaultNaming';
import { ItemPicker } from './views';

// The six dialogs built on the item picker: new domain, new case, link to case, new episode, new
// session and close episode. Each is mounted only while its target is set, so it starts empty.
export function CreationPickers() {
  const { library, personSource, creation, vaultActions } = usePage();
  const { targetOf, close } = useDialogs();
  const addDomain = targetOf('addDomain');
  // The person's domains, which the cached rows shown at start do not hold: every domain waits
  // while they are read.
  const domainsEntry = usePersonEntry(personSource, addDomain?.patient ?? null);
  const newCase = targetOf('newCase');
  const linkToCase = targetOf('linkToCase');
  const newEpisode = targetOf('newEpisode');
  const newSession = targetOf('newSession');
  const closeEpisode = targetOf('closeEpisode');
  const specialties = library.specialties;
  const starredFirst = [...specialties].sort((a, b) => Number(Boolean(b.starred)) - Number(Boolean(a.starred)));
  return (
    <>
      {addDomain && (
        <ItemPicker
          isOpen
          onClose={() => close('addDomain')}
          title="Add Domain"
          description="Select one or more domains to add to this person's dossier."
          items={starredFirst.map((s) => {
            const loading = domainsEntry === undefined;
            const exists = Object.hasOwn(domainsEntry?.specialties ?? {}, s.name);
            return {
              id: s.name,
              label: s.starred ? `★ ${s.name}` : s.name,
              disabled: loading || exists,
              disabledReason: loading ? 'loading…' : exists ? 'already exists' : undefined,
            };
          })}
          multiple
          confirmLabel="Add Selected"
          onConfirm={(ids: string[]) => void creation.onConfirmAddSpecialties(ids)}
        />
      )}
      {newCase && (
        <ItemPicker
          isOpen
          onClose={() => close('newCase')}
          title="New Case"
          description="Create a case to group related episodes across domains. Optionally select domains involved in this case."
          items={specialties
            .filter((s) => s.name !== 'Occupational Medicine')
            .map((s) => ({ id: s.name, label: s.name }))}
          multiple
          textInputLabel="Case name"
          textInputPlaceholder="e.g., Ankle fracture, Annual check-up"
          requireTextInput
          confirmLabel="Create Case"
          onConfirmWithText={(text: string, ids: string[]) => void creation.onConfirmCreateCase(text, ids)}
        />
      )}
      {linkToCase && (
        <ItemPicker
          isOpen
          onClose={() => close('linkToCase')}
          title="Link Episode to Case"
          description="Link this episode to an existing case, or create a new one."
          items={linkToCase.cases.map((c) => ({ id: c.id, label: c.label }))}
          multiple={false}
          textInputLabel="Or create new case"
          textInputPlaceholder="e.g., Ankle fracture"
          confirmLabel="Link"
          onConfirmWithText={(text: string, ids: string[]) => void creation.onConfirmLinkToCase(text, ids)}
        />
      )}
      {newEpisode && (
        <ItemPicker
          isOpen
          onClose={() => close('newEpisode')}
          title="New Episode"
          description={`Create a new episode under ${newEpisode.specialty} for ${nameBeforeParen(newEpisode.patient)}.`}
          items={[]}
          textInputLabel="Episode date"
          textInputType="date"
          requireTextInput
          confirmLabel="Create Episode"
          onConfirmWithText={(text: string) => void creation.onConfirmNewEpisode(text)}
        />
      )}
      {newSession && (
        <ItemPicker
          isOpen
          onClose={() => close('newSession')}
          title="New Session"
          description={`Add a session date for ${newSession.specialty} > ${newSession.episode.replace('Episode_', 'Episode ')}.`}
          items={[]}
          textInputLabel="Session date"
          textInputType="date"
          requireTextInput
          confirmLabel="Create Session"
          onConfirmWithText={(text: string) => void creation.onConfirmNewConsultation(text)}
        />
      )}
      {closeEpisode && (
        <ItemPicker
          isOpen
          onClose={() => close('closeEpisode')}
          title="Close Episode"
          description={`Set the closing date for this episode (${nameBeforeParen(closeEpisode.patient)}).`}
          items={[]}
          textInputLabel="Closing date"
          textInputType="date"
          textInputDefault={localDateKey(new Date())}
          requireTextInput
          confirmLabel="Close Episode"
          onConfirmWithText={(text: string) => void vaultActions.onConfirmCloseEpisode(text)}
        />
      )}
    </>
  );
}
