import { useCallback, useEffect, useState } from 'react';
import { countOpenItemsAll, countOpenReferrals, countOpenTodos } from '../commands';

export type CountMap = Record<string, number>;

const NONE: CountMap = {};

// Open to-dos and referrals per person folder, counted for every person of the index in one
// call whenever the index or the vault changes; only counts above 0 are kept. Single persons
// can be recounted. `counted` is false until the first count of the vault is in (a failed count
// gives no counts).
export function useTodoCounts(personFolders: string[], vaultPath: string) {
  const [todoCounts, setTodoCounts] = useState<CountMap>(NONE);
  const [referralCounts, setReferralCounts] = useState<CountMap>(NONE);
  const [countedFor, setCountedFor] = useState<string | null>(null);

  const key = personFolders.join('\u0000');
  const none = personFolders.length === 0;
  useEffect(() => {
    if (none) {
      setTodoCounts(NONE);
      setReferralCounts(NONE);
      setCountedFor(vaultPath);
      return;
    }
    let cancelled = false;
    void countOpenItemsAll({ vaultPath: vaultPath || null })
      .then(
        (all) => ({ todos: all.todos, referrals: all.referrals }),
        () => ({ todos: NONE, referrals: NONE }),
      )
      .then(({ todos, referrals }) => {
        if (cancelled) return;
        setTodoCounts(todos);
        setReferralCounts(referrals);
        setCountedFor(vaultPath);
      });
    return () => {
      cancelled = true;
    };
    // The folder list is compared by its content.
  }, [key, none, vaultPath]);

  const setCount = (set: typeof setTodoCounts, patient: string, n: number) =>
    set((prev) => {
      const next = { ...prev };
      if (n > 0) next[patient] = n;
      else delete next[patient];
      return next;
    });

  // Counts one person again (after a to-do or referral was added or the to-do file saved).
  const recount = useCallback(
    async (patient: string, which: 'todos' | 'referrals' | 'both' = 'both') => {
      const args = { patientName: patient, vaultPath: vaultPath || null };
      const jobs: Promise<void>[] = [];
      if (which !== 'referrals')
        jobs.push(
          countOpenTodos(args).then(
            (n) => setCount(setTodoCounts, patient, n),
            () => undefined,
          ),
        );
      if (which !== 'todos')
        jobs.push(
          countOpenReferrals(args).then(
            (n) => setCount(setReferralCounts, patient, n),
            () => undefined,
          ),
        );
      await Promise.all(jobs);
    },
    [vaultPath],
  );

  return { todoCounts, referralCounts, recount, counted: countedFor === vaultPath };
}
