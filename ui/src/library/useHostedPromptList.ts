import { useCallback, useRef, useState } from 'react';
import { listHostedPrompts } from '../commands';
import { errorText } from '../foundation/errors';
import type { HostedPromptEntry } from './libraryTypes';

export interface HostedPromptListState {
  prompts: HostedPromptEntry[] | null;
  loading: boolean;
  error: string | null;
  loadedAt: Date | null;
  // Loads the list the first time it is asked for during this opening of the dialog.
  loadOnce: () => void;
  refresh: () => void;
}

// The server-prompt list of the library manager; it lives as long as the dialog.
export function useHostedPromptList(): HostedPromptListState {
  const [prompts, setPrompts] = useState<HostedPromptEntry[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [loadedAt, setLoadedAt] = useState<Date | null>(null);
  const requested = useRef(false);
  const alive = useRef(true);

  const refresh = useCallback(() => {
    requested.current = true;
    alive.current = true;
    setLoading(true);
    setError(null);
    listHostedPrompts().then(
      (list) => {
        if (!alive.current) return;
        setPrompts(list);
        setLoadedAt(new Date());
        setLoading(false);
      },
      (e: unknown) => {
        if (!alive.current) return;
        setError(errorText(e));
        setLoading(false);
      },
    );
  }, []);

  const loadOnce = useCallback(() => {
    if (!requested.current) refresh();
  }, [refresh]);

  return { prompts, loading, error, loadedAt, loadOnce, refresh };
}
