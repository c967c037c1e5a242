import { setProviderApiKey } from '../commands';
import type { ProviderCredential } from '../foundation/types';

// The Ollama entry holds a server address and the cloud key arrives with the cloud account;
// every other provider's key lives in the system's credential store.
export function keptInCredentialStore(provider: string): boolean {
  return provider !== 'ollama' && provider !== 'mavrel-cloud';
}

export interface ProviderKeyChange {
  provider: string;
  // Empty removes the stored key.
  apiKey: string;
}

// The keys the user changed in the dialog, against the saved credentials.
export function changedProviderKeys(
  saved: Record<string, ProviderCredential>,
  edited: Record<string, ProviderCredential>,
): ProviderKeyChange[] {
  const providers = new Set([...Object.keys(saved), ...Object.keys(edited)]);
  const changes: ProviderKeyChange[] = [];
  for (const provider of providers) {
    if (!keptInCredentialStore(provider)) continue;
    const before = saved[provider]?.apiKey ?? '';
    const after = edited[provider]?.apiKey ?? '';
    if (before !== after) changes.push({ provider, apiKey: after });
  }
  return changes;
}

// Writes the changed keys into the credential store; the first failure ends the run.
export async function storeChangedProviderKeys(
  saved: Record<string, ProviderCredential>,
  edited: Record<string, ProviderCredential>,
): Promise<void> {
  for (const change of changedProviderKeys(saved, edited)) await setProviderApiKey(change);
}
