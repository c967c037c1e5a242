import type { MigrationReport, VaultVersion } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function detectVaultVersion(args: Args<'detect_vault_version'>): Promise<VaultVersion> {
  return call('detect_vault_version', args);
}

export function migrateVault(args: Args<'migrate_vault'>): Promise<MigrationReport> {
  return call('migrate_vault', args);
}
