import { useCallback, useRef, useState } from 'react';
import type { VaultIndex } from '../../commands';
import { latestEpisodeOf } from '../../foundation/aliases';
import type { PersonOverviewTarget } from '../../vault/overview/PersonOverviewModal';
import type { EpisodeTarget } from '../types';

// Which person overview is shown over the page: the latest episode of a person picked in the
// sidebar, the episode the form was filled from, or the episode a report was just saved into.
export function useOverviewTarget(vaultIndex: VaultIndex, primarySpecialty: string) {
  const [target, setTarget] = useState<PersonOverviewTarget | null>(null);
  const index = useRef(vaultIndex);
  index.current = vaultIndex;
  const primary = useRef(primarySpecialty);
  primary.current = primarySpecialty;

  // A person without any episode has nothing to show.
  const openForPerson = useCallback((patient: string) => {
    const choice = latestEpisodeOf(index.current[patient], primary.current);
    if (choice) setTarget({ patient, specialty: choice.specialty, episode: choice.episode, openedFor: 'pre-consult' });
  }, []);

  const openForEpisode = useCallback((episode: EpisodeTarget, openedFor: 'pre-consult' | 'post-save') => {
    setTarget({ patient: episode.patient, specialty: episode.specialty, episode: episode.episode, openedFor });
  }, []);

  // A person folder renamed by the person editor: an overview of that person follows it.
  const followRename = useCallback((from: string, to: string) => {
    setTarget((t) => (t && t.patient === from ? { ...t, patient: to } : t));
  }, []);

  const close = useCallback(() => setTarget(null), []);

  return { target, openForPerson, openForEpisode, followRename, close };
}
