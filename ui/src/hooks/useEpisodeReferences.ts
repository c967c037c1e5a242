import { useCallback } from 'react';
import { addEpisodeReference, removeEpisodeReference } from '../commands';
import { readStoredText, storageKeys } from '../foundation';

export interface UseEpisodeReferencesResult {
  addReference: (
    patient: string,
    specialty: string,
    episode: string,
    refSpecialty: string,
    refEpisode: string,
    note?: string | null,
  ) => Promise<void>;
  removeReference: (
    patient: string,
    specialty: string,
    episode: string,
    refSpecialty: string,
    refEpisode: string,
  ) => Promise<void>;
}

// Links between episodes. The vault is the one remembered in local storage at each call; failures
// reach the caller.
export function useEpisodeReferences(): UseEpisodeReferencesResult {
  const addReference = useCallback<UseEpisodeReferencesResult['addReference']>(
    async (patient, specialty, episode, refSpecialty, refEpisode, note) => {
      await addEpisodeReference({
        patient,
        specialty,
        episode,
        refSpecialty,
        refEpisode,
        note: note ?? null,
        vaultPath: readStoredText(storageKeys.VAULT_PATH) || null,
      });
    },
    [],
  );
  const removeReference = useCallback<UseEpisodeReferencesResult['removeReference']>(
    async (patient, specialty, episode, refSpecialty, refEpisode) => {
      await removeEpisodeReference({
        patient,
        specialty,
        episode,
        refSpecialty,
        refEpisode,
        vaultPath: readStoredText(storageKeys.VAULT_PATH) || null,
      });
    },
    [],
  );
  return { addReference, removeReference };
}
