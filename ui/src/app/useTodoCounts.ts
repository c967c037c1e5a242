import { useCallback, useMemo } from 'react';
import { countOpenItemsAll, countOpenReferrals, countOpenTodos } from '../commands';
import { useCommandAnswer } from '../hooks/useCommandAnswer';

export type CountMap = Record<string, number>;

const NONE: CountMap = {};

interface Counts {
  vaultPath: string;
  todos: CountMap;
  referrals: CountMap;
}

function withCount(counts: CountMap, patient: string, n: number): CountMap {
  const next = { ...counts };
  if (n > 0) next[patient] = n;
  else delete next[patient];
  return next;
}

// Open to-dos and referrals per person folder, counted for every person of the index in one
// call whenever the index or the vault changes; only counts above 0 are kept. Single persons
// can be recounted. `counted` is false until the first count of the vault is in (a failed count
// gives no counts); the counts before stay shown until then.
export function useTodoCounts(personFolders: string[], vaultPath: string) {
  const none = personFolders.length === 0;
  // The folder list is compared by its content, written out once per list (the page draws again
  // far more often than the vault's persons change).
  const key = useMemo(
    () => (none ? null : `${vaultPath}\u0000${personFolders.join('\u0000')}`),
    [none, vaultPath, personFolders],
  );
  const answer = useCommandAnswer(
    key,
    (): Promise<Counts> =>
      countOpenItemsAll({ vaultPath: vaultPath || null }).then(
        (all) => ({ vaultPath, todos: all.todos, referrals: all.referrals }),
        () => ({ vaultPath, todos: NONE, referrals: NONE }),
      ),
    { keep: true },
  );

  // Counts one person again (after a to-do or referral was added or the to-do file saved).
  const { update } = answer;
  const recount = useCallback(
    async (patient: string, which: 'todos' | 'referrals' | 'both' = 'both') => {
      const args = { patientName: patient, vaultPath: vaultPath || null };
      const jobs: Promise<void>[] = [];
      if (which !== 'referrals')
        jobs.push(
          countOpenTodos(args).then(
            (n) => update((c) => ({ ...c, todos: withCount(c.todos, patient, n) })),
            () => undefined,
          ),
        );
      if (which !== 'todos')
        jobs.push(
          countOpenReferrals(args).then(
            (n) => update((c) => ({ ...c, referrals: withCount(c.referrals, patient, n) })),
            () => undefined,
          ),
        );
      await Promise.all(jobs);
    },
    [vaultPath, update],
  );

  return {
    todoCounts: answer.value?.todos ?? NONE,
    referralCounts: answer.value?.referrals ?? NONE,
    recount,
    counted: none || answer.value?.vaultPath === vaultPath,
  };
}
