import type { Args } from './map.gen';
import { call } from './call';

// The absolute folder the commands use for a vault path; an empty or absent path gives the
// default vault. Nothing is created.
export function resolveVaultPath(args: Args<'resolve_vault_path'>): Promise<string> {
  return call('resolve_vault_path', args);
}
