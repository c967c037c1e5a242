import type { Args } from './map.gen';
import { call } from './call';

export function moveEpisode(args: Args<'move_episode'>): Promise<string> {
  return call('move_episode', args);
}

export function moveReport(args: Args<'move_report'>): Promise<string> {
  return call('move_report', args);
}

export function moveRecording(args: Args<'move_recording'>): Promise<string> {
  return call('move_recording', args);
}

export function moveConsultation(args: Args<'move_consultation'>): Promise<string> {
  return call('move_consultation', args);
}
