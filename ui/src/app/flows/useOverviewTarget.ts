import { useCallback, useRef, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import type { VaultPersonEntry } from '../../commands';
import { freshPersonEntry, readPersonEntry, type PersonEntrySource } from '../../hooks/usePersonEntry';
import { latestEpisodeOf } from '../../foundation/aliases';
import type { PersonOverviewTarget } from '../../vault/overview/PersonOverviewModal';
import type { EpisodeTarget } from '../types';

// Which person overview is shown over the page: the latest episode of a person picked in the
// sidebar, the episode the form was filled from, or the episode a report was just saved into.
export function useOverviewTarget(source: PersonEntrySource, primarySpecialty: string) {
  const [target, setTarget] = useState<PersonOverviewTarget | null>(null);
  const sourceRef = useLatest(source);
  const primaryRef = useLatest(primarySpecialty);
  // Counts the overviews asked for: a person's entry read after another was asked for (or the
  // overview closed) opens nothing.
  const asked = useRef(0);

  // The latest episode is chosen from the person's domains: the fresh index's, or the person's
  // entry read now while only the cached rows (which hold none) are in hand. A person without
  // any episode has nothing to show.
  const openForPerson = useCallback(
    (patient: string) => {
      const round = ++asked.current;
      const open = (entry: VaultPersonEntry | null) => {
        const choice = latestEpisodeOf(entry, primaryRef.current);
        if (choice)
          setTarget({ patient, specialty: choice.specialty, episode: choice.episode, openedFor: 'pre-consult' });
      };
      // Chosen in the click's own update when the fresh entry is in hand.
      const known = freshPersonEntry(sourceRef.current, patient);
      if (known !== undefined) {
        open(known);
        return;
      }
      void readPersonEntry(sourceRef.current, patient).then((entry) => {
        if (round === asked.current) open(entry);
      });
    },
    [sourceRef, primaryRef],
  );

  const openForEpisode = useCallback((episode: EpisodeTarget, openedFor: 'pre-consult' | 'post-save') => {
    asked.current += 1;
    setTarget({ patient: episode.patient, specialty: episode.specialty, episode: episode.episode, openedFor });
  }, []);

  // A person folder renamed by the person editor: an overview of that person follows it.
  const followRename = useCallback((from: string, to: string) => {
    setTarget((t) => (t && t.patient === from ? { ...t, patient: to } : t));
  }, []);

  const close = useCallback(() => {
    asked.current += 1;
    setTarget(null);
  }, []);

  return { target, openForPerson, openForEpisode, followRename, close };
}
