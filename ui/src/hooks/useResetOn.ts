import { useState } from 'react';

// Effect dependencies' sameness: an array element by element, anything else as itself.
function same(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => Object.is(x, b[i]));
  return Object.is(a, b);
}

// Calls `reset` in the first render and in every render where `key` differs from the previous
// render's (an array compared element by element, as effect dependencies are). `reset` only
// sets the calling component's own state; React then renders again at once, so nothing is
// shown with the old state. The first render's key is kept as the state's initial value, so a
// first `reset` that sets nothing costs no second render.
export function useResetOn<K>(key: K, reset: (key: K) => void): void {
  const [seen, setSeen] = useState<{ key: K }>(() => {
    reset(key);
    return { key };
  });
  if (!same(seen.key, key)) {
    setSeen({ key });
    reset(key);
  }
}
