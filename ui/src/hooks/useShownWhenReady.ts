import { useEffect, useState } from 'react';

// Whether a view asked to open shows yet: once what it shows is in hand (`ready`), or once
// `waitMs` has passed since it was asked to open, whichever comes first; then until it is closed,
// whatever `ready` does meanwhile. An answer that comes within a frame or two opens the view with
// it in one painted frame, rather than a frame of its loading state and another of its content;
// a slow answer still shows the loading state soon.
export function useShownWhenReady(open: boolean, ready: boolean, waitMs: number): boolean {
  const [latched, setLatched] = useState(false);
  const shown = open && (ready || latched);
  // The view's own state, set while rendering: React renders again at once with it.
  if (shown !== latched && (shown || !open)) setLatched(shown);
  useEffect(() => {
    if (!open || shown) return;
    const timer = setTimeout(() => setLatched(true), waitMs);
    return () => clearTimeout(timer);
  }, [open, shown, waitMs]);
  return shown;
}
