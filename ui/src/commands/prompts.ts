import type { Args, Result } from './map.gen';
import { call } from './call';

export function listHostedPrompts(args: Args<'list_hosted_prompts'> = {}): Promise<Result<'list_hosted_prompts'>> {
  return call('list_hosted_prompts', args);
}
