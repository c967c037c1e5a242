import type { Args, Result } from './map.gen';
import { call } from './call';

export function addTrackingEntry(args: Args<'add_tracking_entry'>): Promise<Result<'add_tracking_entry'>> {
  return call('add_tracking_entry', args);
}

export function getTrackingData(args: Args<'get_tracking_data'>): Promise<Result<'get_tracking_data'>> {
  return call('get_tracking_data', args);
}

export function updateTrackingEntry(args: Args<'update_tracking_entry'>): Promise<Result<'update_tracking_entry'>> {
  return call('update_tracking_entry', args);
}

export function deleteTrackingEntry(args: Args<'delete_tracking_entry'>): Promise<Result<'delete_tracking_entry'>> {
  return call('delete_tracking_entry', args);
}

export function setMedicationList(args: Args<'set_medication_list'>): Promise<Result<'set_medication_list'>> {
  return call('set_medication_list', args);
}
