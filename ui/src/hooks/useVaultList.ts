import { useCallback } from 'react';
import { useCommandAnswer } from './useCommandAnswer';
import { useLatest } from './useLatest';
import { errorText, logger } from '../foundation';
import { vaultPathArg } from '../foundation/vaultPathArg';

export interface VaultList<T> {
  items: T[];
  // Changes the list in hand after a change made here.
  update: (change: (items: T[]) => T[]) => void;
  loading: boolean;
  error: string | null;
  reload: () => void;
  // The vault the list was asked of last, as the commands take it.
  vaultArg: () => string | null;
}

const none: never[] = [];

// A list read from the vault whenever its view opens (and again when the vault changes while it
// is open); a failed read keeps the last list and says "Failed to load <what>: <reason>".
export function useVaultList<T>(
  load: (vaultPath: string | null) => Promise<T[]>,
  what: string,
  vaultPath: string,
  active: boolean,
): VaultList<T> {
  const pathRef = useLatest(vaultPath);
  const list = useCommandAnswer(
    active ? vaultPath : null,
    () =>
      load(vaultPathArg(vaultPath)).catch((e: unknown) => {
        logger.error(`Failed to load ${what}:`, e);
        throw e;
      }),
    { keep: true },
  );
  const vaultArg = useCallback(() => vaultPathArg(pathRef.current), [pathRef]);
  return {
    items: list.value ?? none,
    update: list.update,
    loading: list.loading,
    error: list.error === undefined || list.loading ? null : `Failed to load ${what}: ${errorText(list.error)}`,
    reload: list.reload,
    vaultArg,
  };
}
