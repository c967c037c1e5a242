import type { Args, Result } from './map.gen';
import { call } from './call';

export function getTimeEntries(args: Args<'get_time_entries'>): Promise<Result<'get_time_entries'>> {
  return call('get_time_entries', args);
}

export function addTimeEntry(args: Args<'add_time_entry'>): Promise<Result<'add_time_entry'>> {
  return call('add_time_entry', args);
}

export function deleteTimeEntry(args: Args<'delete_time_entry'>): Promise<Result<'delete_time_entry'>> {
  return call('delete_time_entry', args);
}
