import { useEffect } from 'react';
import { useLatest } from './useLatest';
import { onBackendEvent, type BackendEvents } from '../commands';
import { logger } from '../foundation';

// Listens to a back-end event while the calling component lives; the latest handler is called.
export function useBackendEvent<E extends keyof BackendEvents>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): void {
  const latestRef = useLatest(handler);
  useEffect(() => {
    let active = true;
    let stop: (() => void) | undefined;
    onBackendEvent(event, (e) => {
      if (active) latestRef.current(e.payload);
    })
      .then((unlisten) => {
        if (active) stop = unlisten;
        else unlisten();
      })
      .catch((e: unknown) => logger.warn(`Could not listen to "${event}":`, e));
    return () => {
      active = false;
      stop?.();
    };
  }, [event, latestRef]);
}
