import type { TimeEntry } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function getTimeEntries(args: Args<'get_time_entries'>): Promise<TimeEntry[]> {
  return call('get_time_entries', args);
}

export function addTimeEntry(args: Args<'add_time_entry'>): Promise<TimeEntry> {
  return call('add_time_entry', args);
}

export function deleteTimeEntry(args: Args<'delete_time_entry'>): Promise<null> {
  return call('delete_time_entry', args);
}
