import type { CaseContextDocument, CaseDefinition } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function createCase(args: Args<'create_case'>): Promise<CaseDefinition> {
  return call('create_case', args);
}

export function getCases(args: Args<'get_cases'>): Promise<CaseDefinition[]> {
  return call('get_cases', args);
}

export function updateCase(args: Args<'update_case'>): Promise<CaseDefinition> {
  return call('update_case', args);
}

export function deleteCase(args: Args<'delete_case'>): Promise<null> {
  return call('delete_case', args);
}

export function linkEpisodeToCase(args: Args<'link_episode_to_case'>): Promise<null> {
  return call('link_episode_to_case', args);
}

export function unlinkEpisodeFromCase(args: Args<'unlink_episode_from_case'>): Promise<null> {
  return call('unlink_episode_from_case', args);
}

export function getCaseContext(args: Args<'get_case_context'>): Promise<CaseContextDocument[]> {
  return call('get_case_context', args);
}
