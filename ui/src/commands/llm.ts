import type {
  AnthropicModelInfo,
  CloudAccount,
  CloudCheckout,
  CloudCredential,
  CloudPortal,
  ProviderApiKeys,
} from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function generateReport(args: Args<'generate_report'>): Promise<string> {
  return call('generate_report', args);
}

export function listAnthropicModels(args: Args<'list_anthropic_models'>): Promise<AnthropicModelInfo[]> {
  return call('list_anthropic_models', args);
}

export function cloudStatus(args: Args<'cloud_status'> = {}): Promise<CloudAccount> {
  return call('cloud_status', args);
}

export function cloudEnsureRegistered(args: Args<'cloud_ensure_registered'> = {}): Promise<CloudAccount> {
  return call('cloud_ensure_registered', args);
}

export function cloudCreateTopup(args: Args<'cloud_create_topup'>): Promise<CloudCheckout> {
  return call('cloud_create_topup', args);
}

export function cloudOpenPortal(args: Args<'cloud_open_portal'> = {}): Promise<CloudPortal> {
  return call('cloud_open_portal', args);
}

export function cloudGetCredential(args: Args<'cloud_get_credential'> = {}): Promise<CloudCredential | null> {
  return call('cloud_get_credential', args);
}

export function cloudInstallId(args: Args<'cloud_install_id'> = {}): Promise<string | null> {
  return call('cloud_install_id', args);
}

export function getProviderApiKeys(args: Args<'get_provider_api_keys'> = {}): Promise<ProviderApiKeys> {
  return call('get_provider_api_keys', args);
}

export function setProviderApiKey(args: Args<'set_provider_api_key'>): Promise<null> {
  return call('set_provider_api_key', args);
}
