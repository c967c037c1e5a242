import type { Args, Result } from './map.gen';
import { call } from './call';

export function generateReport(args: Args<'generate_report'>): Promise<Result<'generate_report'>> {
  return call('generate_report', args);
}

export function listAnthropicModels(args: Args<'list_anthropic_models'>): Promise<Result<'list_anthropic_models'>> {
  return call('list_anthropic_models', args);
}

export function cloudStatus(args: Args<'cloud_status'> = {}): Promise<Result<'cloud_status'>> {
  return call('cloud_status', args);
}

export function cloudEnsureRegistered(
  args: Args<'cloud_ensure_registered'> = {},
): Promise<Result<'cloud_ensure_registered'>> {
  return call('cloud_ensure_registered', args);
}

export function cloudCreateTopup(args: Args<'cloud_create_topup'>): Promise<Result<'cloud_create_topup'>> {
  return call('cloud_create_topup', args);
}

export function cloudOpenPortal(args: Args<'cloud_open_portal'> = {}): Promise<Result<'cloud_open_portal'>> {
  return call('cloud_open_portal', args);
}

export function cloudGetCredential(args: Args<'cloud_get_credential'> = {}): Promise<Result<'cloud_get_credential'>> {
  return call('cloud_get_credential', args);
}

export function cloudInstallId(args: Args<'cloud_install_id'> = {}): Promise<Result<'cloud_install_id'>> {
  return call('cloud_install_id', args);
}

export function getProviderApiKeys(args: Args<'get_provider_api_keys'> = {}): Promise<Result<'get_provider_api_keys'>> {
  return call('get_provider_api_keys', args);
}

export function setProviderApiKey(args: Args<'set_provider_api_key'>): Promise<Result<'set_provider_api_key'>> {
  return call('set_provider_api_key', args);
}
