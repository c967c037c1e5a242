import type { Args, Result } from './map.gen';
import { call } from './call';

export function moveEpisode(args: Args<'move_episode'>): Promise<Result<'move_episode'>> {
  return call('move_episode', args);
}

export function moveReport(args: Args<'move_report'>): Promise<Result<'move_report'>> {
  return call('move_report', args);
}

export function moveRecording(args: Args<'move_recording'>): Promise<Result<'move_recording'>> {
  return call('move_recording', args);
}

export function moveConsultation(args: Args<'move_consultation'>): Promise<Result<'move_consultation'>> {
  return call('move_consultation', args);
}
