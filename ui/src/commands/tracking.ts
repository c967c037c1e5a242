import type { TrackingEntry, TrackingFile } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function addTrackingEntry(args: Args<'add_tracking_entry'>): Promise<TrackingEntry> {
  return call('add_tracking_entry', args);
}

export function getTrackingData(args: Args<'get_tracking_data'>): Promise<TrackingFile> {
  return call('get_tracking_data', args);
}

export function updateTrackingEntry(args: Args<'update_tracking_entry'>): Promise<TrackingEntry> {
  return call('update_tracking_entry', args);
}

export function deleteTrackingEntry(args: Args<'delete_tracking_entry'>): Promise<null> {
  return call('delete_tracking_entry', args);
}

export function setMedicationList(args: Args<'set_medication_list'>): Promise<TrackingFile> {
  return call('set_medication_list', args);
}
