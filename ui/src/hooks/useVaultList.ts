import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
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
  const path = useRef(vaultPath);
  path.current = vaultPath;
  const loader = useRef(load);
  loader.current = load;

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setItems(await loader.current(vaultPathArg(path.current)));
    } catch (e) {
      logger.error(`Failed to load ${what}:`, e);
      setError(`Failed to load ${what}: ${errorText(e)}`);
    } finally {
      setLoading(false);
    }
  }, [what]);

  useEffect(() => {
    if (active) void reload();
  }, [active, vaultPath, reload]);

  const vaultArg = useCallback(() => vaultPathArg(path.current), []);
  return { items, setItems, loading, error, reload, vaultArg };
}
