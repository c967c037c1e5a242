import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { useLatest } from './useLatest';
import { useResetOn } from './useResetOn';
import { errorText, logger } from '../foundation';
import { vaultPathArg } from '../foundation/vaultPathArg';

export interface VaultList<T> {
  items: T[];
  setItems: Dispatch<SetStateAction<T[]>>;
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
  // The vault the list was asked of last, as the commands take it.
  vaultArg: () => string | null;
}

// A list read from the vault whenever its view opens (and again when the vault changes while it
// is open); a failed read keeps the last list and says "Failed to load <what>: <reason>".
export function useVaultList<T>(
  load: (vaultPath: string | null) => Promise<T[]>,
  what: string,
  vaultPath: string,
  active: boolean,
): VaultList<T> {
  const [items, setItems] = useState<T[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const pathRef = useLatest(vaultPath);
  const loaderRef = useLatest(load);

  const fetchList = useCallback(
    (path: string) =>
      loaderRef
        .current(vaultPathArg(path))
        .then(setItems, (e: unknown) => {
          logger.error(`Failed to load ${what}:`, e);
          setError(`Failed to load ${what}: ${errorText(e)}`);
        })
        .finally(() => setLoading(false)),
    [loaderRef, what],
  );

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    await fetchList(pathRef.current);
  }, [fetchList, pathRef]);

  // Read while active, again whenever the vault changes.
  useResetOn(active ? vaultPath : null, (path) => {
    if (path === null) return;
    setLoading(true);
    setError(null);
  });
  useEffect(() => {
    if (active) void fetchList(vaultPath);
  }, [active, vaultPath, fetchList]);

  const vaultArg = useCallback(() => vaultPathArg(pathRef.current), [pathRef]);
  return { items, setItems, loading, error, reload, vaultArg };
}
