import { startTransition, useEffect, useState, type ReactNode } from 'react';
import { useAfterStart } from '../hooks/useAfterStart';

// Its children, mounted once the page's start is over, so that what the first frame does not
// show is not rendered before it; or at the first key or press during the start, as what it
// answers may need them (drawn as a transition: the press's own work goes first). Mounted from
// the first render where the start holds nothing back.
export function AfterStart({ children }: { children: ReactNode }) {
  const over = useAfterStart();
  const [asked, setAsked] = useState(false);
  useEffect(() => {
    if (over || asked) return;
    const ask = () => startTransition(() => setAsked(true));
    window.addEventListener('pointerdown', ask, true);
    window.addEventListener('keydown', ask, true);
    return () => {
      window.removeEventListener('pointerdown', ask, true);
      window.removeEventListener('keydown', ask, true);
    };
  }, [over, asked]);
  return over || asked ? children : null;
}
