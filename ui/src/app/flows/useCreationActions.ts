import { useCallback } from 'react';
import { useLatest } from '../../hooks/useLatest';
import {
  createCase,
  createConsultation,
  createSpecialtyFolder,
  getCases,
  linkEpisodeToCase,
  saveEpisodeMetadata,
  saveSpecialtiesList,
  type SpecialtyDefinitionInput,
} from '../../commands';
import { errorText } from '../../foundation/errors';
import type { CaseOption } from '../dialogs/pageDialog';
import type { EpisodeTarget, MainView, Notify } from '../types';

// Creating episodes, sessions, domains and cases from the creation dialogs, and linking an
// episode to a case. Each does nothing without its target or with a blank text; a failure ends
// the action with an error toast and leaves what was already written in place.

export interface CreationActionsDeps {
  vaultPath: string;
  specialties: SpecialtyDefinitionInput[];
  refreshVault: () => Promise<void>;
  setMainView: (view: MainView) => void;
  notify: Notify;
  newEpisodeTarget: { patient: string; specialty: string } | null;
  newSessionTarget: EpisodeTarget | null;
  addDomainTarget: { patient: string } | null;
  newCaseTarget: { patient: string } | null;
  linkTarget: (EpisodeTarget & { cases: CaseOption[] }) | null;
  setLinkTarget: (target: (EpisodeTarget & { cases: CaseOption[] }) | null) => void;
}

export interface CreationActions {
  onConfirmNewEpisode: (date: string) => Promise<void>;
  onConfirmNewConsultation: (date: string) => Promise<void>;
  onConfirmAddSpecialties: (names: string[]) => Promise<void>;
  onConfirmCreateCase: (label: string, names: string[]) => Promise<void>;
  onLinkEpisodeToCase: (patient: string, specialty: string, episode: string) => Promise<void>;
  onConfirmLinkToCase: (label: string, caseIds: string[]) => Promise<void>;
}

export function useCreationActions(deps: CreationActionsDeps): CreationActions {
  const ref = useLatest(deps);

  const onConfirmNewEpisode = useCallback(
    async (date: string) => {
      const d = ref.current;
      const target = d.newEpisodeTarget;
      const day = date.trim();
      if (!target || day === '') return;
      try {
        await saveEpisodeMetadata({
          patient: target.patient,
          episode: `Episode_${day}`,
          specialty: target.specialty,
          firstSickDayDate: day,
          isPreventative: false,
          patientInfo: '',
          personId: null,
          companyName: null,
          vaultPath: d.vaultPath,
        });
      } catch (e) {
        d.notify(`Couldn't create the episode — ${errorText(e)}`, 'error');
        return;
      }
      await ref.current.refreshVault();
    },
    [ref],
  );

  const onConfirmNewConsultation = useCallback(
    async (date: string) => {
      const d = ref.current;
      const target = d.newSessionTarget;
      const day = date.trim();
      if (!target || day === '') return;
      let consultation: string;
      try {
        consultation = await createConsultation({ ...target, consultationDate: day, vaultPath: d.vaultPath });
      } catch (e) {
        d.notify(`Couldn't create the session — ${errorText(e)}`, 'error');
        return;
      }
      await ref.current.refreshVault();
      ref.current.setMainView({ type: 'episode_files', ...target, consultation });
    },
    [ref],
  );

  // The vault's list is saved first: folders are only created for specialties it names.
  const onConfirmAddSpecialties = useCallback(
    async (names: string[]) => {
      const d = ref.current;
      const target = d.addDomainTarget;
      if (!target || names.length === 0) return;
      try {
        await saveSpecialtiesList({ specialties: d.specialties, vaultPath: d.vaultPath });
        for (const specialtyName of names) {
          await createSpecialtyFolder({ patient: target.patient, specialtyName, vaultPath: d.vaultPath });
        }
      } catch (e) {
        d.notify(`Couldn't add the domain — ${errorText(e)}`, 'error');
        return;
      }
      await ref.current.refreshVault();
    },
    [ref],
  );

  const onConfirmCreateCase = useCallback(
    async (label: string, names: string[]) => {
      const d = ref.current;
      const target = d.newCaseTarget;
      if (!target || label.trim() === '') return;
      try {
        await saveSpecialtiesList({ specialties: d.specialties, vaultPath: d.vaultPath });
        await createCase({
          patient: target.patient,
          label: label.trim(),
          notes: names.length > 0 ? `Involved specialties: ${names.join(', ')}` : null,
          vaultPath: d.vaultPath,
        });
      } catch (e) {
        d.notify(`Couldn't create the case — ${errorText(e)}`, 'error');
        return;
      }
      for (const specialtyName of names) {
        try {
          await createSpecialtyFolder({ patient: target.patient, specialtyName, vaultPath: d.vaultPath });
        } catch {
          // The case stands; a folder that could not be made is made when first used.
        }
      }
      await ref.current.refreshVault();
    },
    [ref],
  );

  const onLinkEpisodeToCase = useCallback(
    async (patient: string, specialty: string, episode: string) => {
      const d = ref.current;
      try {
        const cases = await getCases({ patient, vaultPath: d.vaultPath });
        d.setLinkTarget({ patient, specialty, episode, cases: cases.map((c) => ({ id: c.id, label: c.label })) });
      } catch (e) {
        d.notify(`Couldn't load cases — ${errorText(e)}`, 'error');
      }
    },
    [ref],
  );

  const onConfirmLinkToCase = useCallback(
    async (label: string, caseIds: string[]) => {
      const d = ref.current;
      const target = d.linkTarget;
      if (!target) return;
      const typed = label.trim();
      if (typed === '' && caseIds.length === 0) return;
      try {
        const caseId =
          typed !== ''
            ? (await createCase({ patient: target.patient, label: typed, notes: null, vaultPath: d.vaultPath })).id
            : caseIds[0];
        await linkEpisodeToCase({
          patient: target.patient,
          specialty: target.specialty,
          episode: target.episode,
          caseId,
          vaultPath: d.vaultPath,
        });
      } catch (e) {
        d.notify(`Couldn't link the episode to that case — ${errorText(e)}`, 'error');
        return;
      }
      await ref.current.refreshVault();
    },
    [ref],
  );

  return {
    onConfirmNewEpisode,
    onConfirmNewConsultation,
    onConfirmAddSpecialties,
    onConfirmCreateCase,
    onLinkEpisodeToCase,
    onConfirmLinkToCase,
  };
}
