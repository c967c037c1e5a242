import { startTransition, useEffect, useState } from 'react';
import { afterStart, startHolds } from '../shell';

// False while the page's start holds back what its first rows do not need, then true (drawn as a
// transition, so that a click on those rows goes first); true from the first render where
// nothing is held.
export function useAfterStart(): boolean {
  const [over, setOver] = useState(() => !startHolds());
  useEffect(() => {
    if (over) return;
    let live = true;
    void afterStart().then(() => {
      if (live) startTransition(() => setOver(true));
    });
    return () => {
      live = false;
    };
  }, [over]);
  return over;
}
