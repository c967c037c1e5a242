import type { Args, Result } from './map.gen';
import { call } from './call';
import { invokeBytes } from '../shell';

export function getTimeEntries(args: Args<'get_time_entries'>): Promise<Result<'get_time_entries'>> {
  return call('get_time_entries', args);
}

// The answer of get_time_entries as the unread bytes of its envelope, piece by piece as they
// arrive, for a page that reads it off its main thread; undefined where the bridge answers
// values only.
export function getTimeEntriesBytes(args: Args<'get_time_entries'>): Promise<ReadableStream<Uint8Array>> | undefined {
  return invokeBytes('get_time_entries', args);
}

export function addTimeEntry(args: Args<'add_time_entry'>): Promise<Result<'add_time_entry'>> {
  return call('add_time_entry', args);
}

export function deleteTimeEntry(args: Args<'delete_time_entry'>): Promise<Result<'delete_time_entry'>> {
  return call('delete_time_entry', args);
}
