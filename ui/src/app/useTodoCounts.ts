import { useCallback, useEffect, useState } from 'react';
import { countOpenReferrals, countOpenTodos } from '../commands';
import { useResetOn } from '../hooks/useResetOn';

export type CountMap = Record<string, number>;

const countOrZero = (p: Promise<number>) => p.catch(() => 0);

// Open to-dos and referrals per person folder, counted for every person of the index whenever
// the index or the vault changes; only counts above 0 are kept. Single persons can be recounted.
export function useTodoCounts(personFolders: string[], vaultPath: string) {
  const [todoCounts, setTodoCounts] = useState<CountMap>({});
  const [referralCounts, setReferralCounts] = useState<CountMap>({});

  const key = personFolders.join('\u0000');
  useResetOn(personFolders.length === 0, (none) => {
    if (!none) return;
    setTodoCounts({});
    setReferralCounts({});
  });
  useEffect(() => {
    if (personFolders.length === 0) return;
    let cancelled = false;
    const args = (patientName: string) => ({ patientName, vaultPath: vaultPath || null });
    void Promise.all(
      personFolders.map((p) =>
        Promise.all([countOrZero(countOpenTodos(args(p))), countOrZero(countOpenReferrals(args(p)))]),
      ),
    ).then((counts) => {
      if (cancelled) return;
      const todos: CountMap = {};
      const referrals: CountMap = {};
      counts.forEach(([t, r], i) => {
        if (t > 0) todos[personFolders[i]] = t;
        if (r > 0) referrals[personFolders[i]] = r;
      });
      setTodoCounts(todos);
      setReferralCounts(referrals);
    });
    return () => {
      cancelled = true;
    };
    // The folder list is compared by its content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, vaultPath]);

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

  return { todoCounts, referralCounts, recount };
}
