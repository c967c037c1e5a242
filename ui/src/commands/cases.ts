import type { Args, Result } from './map.gen';
import { call } from './call';

export function createCase(args: Args<'create_case'>): Promise<Result<'create_case'>> {
  return call('create_case', args);
}

export function getCases(args: Args<'get_cases'>): Promise<Result<'get_cases'>> {
  return call('get_cases', args);
}

export function updateCase(args: Args<'update_case'>): Promise<Result<'update_case'>> {
  return call('update_case', args);
}

export function deleteCase(args: Args<'delete_case'>): Promise<Result<'delete_case'>> {
  return call('delete_case', args);
}

export function linkEpisodeToCase(args: Args<'link_episode_to_case'>): Promise<Result<'link_episode_to_case'>> {
  return call('link_episode_to_case', args);
}

export function unlinkEpisodeFromCase(
  args: Args<'unlink_episode_from_case'>,
): Promise<Result<'unlink_episode_from_case'>> {
  return call('unlink_episode_from_case', args);
}

export function getCaseContext(args: Args<'get_case_context'>): Promise<Result<'get_case_context'>> {
  return call('get_case_context', args);
}
