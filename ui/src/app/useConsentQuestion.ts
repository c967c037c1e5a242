import { useCallback, useEffect, useRef, useState } from 'react';
import { setConsentHandler } from '../foundation/guard';
import type { ConsentRequest } from './types';

// The one pending question whether to send text that still holds real names. The handler is
// registered for the model calls while the root is mounted; a second question while one is open
// is answered "no" at once and the open one keeps waiting.
export function useConsentQuestion() {
  const [request, setRequest] = useState<ConsentRequest | null>(null);
  const pending = useRef<ConsentRequest | null>(null);

  useEffect(() => {
    setConsentHandler((leaks: string[]) => {
      if (pending.current) return Promise.resolve(false);
      return new Promise<boolean>((resolve) => {
        const next: ConsentRequest = { leaks, resolve };
        pending.current = next;
        setRequest(next);
      });
    });
    return () => setConsentHandler(null);
  }, []);

  const answer = useCallback((send: boolean) => {
    const open = pending.current;
    pending.current = null;
    setRequest(null);
    open?.resolve(send);
  }, []);

  return { request, answer };
}
