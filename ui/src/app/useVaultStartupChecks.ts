import { useEffect } from 'react';
import { useLatest } from '../hooks/useLatest';
import { cleanupOrphanGenerations, detectVaultVersion, migrateVault } from '../commands';
import type { ConfirmRequest } from '../hooks/useConfirm';
import type { Notify } from './types';

export interface VaultStartupChecks {
  vaultPath: string;
  confirm: (request: ConfirmRequest) => Promise<boolean>;
  refreshVault: () => void | Promise<void>;
  notify: Notify;
}

// On every change of the vault: offer to migrate a vault of the old layout, and remove API keys
// that unfinished background jobs left in their files.
export function useVaultStartupChecks({ vaultPath, confirm, refreshVault, notify }: VaultStartupChecks) {
  const latestRef = useLatest({ confirm, refreshVault, notify });

  useEffect(() => {
    const args = { vaultPath: vaultPath || null };
    void (async () => {
      try {
        const { version } = await detectVaultVersion(args);
        if (version !== 1) return;
        const yes = await latestRef.current.confirm({
          title: 'Migrate this vault?',
          message:
            'This vault uses the old company-centric layout. Migrating reorganises the folders into the person-centric layout. No files are deleted.',
          confirmLabel: 'Migrate vault',
        });
        if (!yes) return;
        await migrateVault(args);
        await latestRef.current.refreshVault();
      } catch (e) {
        console.error('Vuvod version check failed:', e);
      }
    })();
  }, [latestRef, vaultPath]);

  useEffect(() => {
    cleanupOrphanGenerations({ vaultPath: vaultPath || null }).then(
      (report) => {
        if (report.failedRedactions > 0) {
          latestRef.current.notify(
            `${report.failedRedactions} saved job file still contains an API key that could not be removed. Rotate the key in Settings.`,
            'error',
          );
        } else if (report.redactedKeys > 0) {
          latestRef.current.notify(
            `Removed stored API key(s) from ${report.redactedKeys} file(s) in your vault. They were readable on disk — rotate them in Settings.`,
            'error',
          );
        }
      },
      () => undefined,
    );
  }, [latestRef, vaultPath]);
}
