import { useEffect, useState } from 'react';
import { useResetOn } from '../hooks/useResetOn';

// Milliseconds since the current generation started, counted every 100 ms while it runs; the
// last value stays until the next start.
export function useGenerationTimer(loading: boolean): number {
  const [elapsed, setElapsed] = useState(0);
  useResetOn(loading, (running) => running && setElapsed(0));
  useEffect(() => {
    if (!loading) return;
    const start = Date.now();
    const timer = setInterval(() => setElapsed(Date.now() - start), 100);
    return () => clearInterval(timer);
  }, [loading]);
  return elapsed;
}
