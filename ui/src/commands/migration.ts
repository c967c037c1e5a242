import type { Args, Result } from './map.gen';
import { call } from './call';

export function detectVaultVersion(args: Args<'detect_vault_version'>): Promise<Result<'detect_vault_version'>> {
  return call('detect_vault_version', args);
}

export function migrateVault(args: Args<'migrate_vault'>): Promise<Result<'migrate_vault'>> {
  return call('migrate_vault', args);
}
