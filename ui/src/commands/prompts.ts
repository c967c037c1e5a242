import type { HostedPrompt } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function listHostedPrompts(args: Args<'list_hosted_prompts'> = {}): Promise<HostedPrompt[]> {
  return call('list_hosted_prompts', args);
}
