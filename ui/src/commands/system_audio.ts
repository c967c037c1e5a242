import type { SystemAudioStart, SystemAudioStop, SystemAudioSupport } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function startSystemAudioCapture(args: Args<'start_system_audio_capture'> = {}): Promise<SystemAudioStart> {
  return call('start_system_audio_capture', args);
}

export function stopSystemAudioCapture(args: Args<'stop_system_audio_capture'> = {}): Promise<SystemAudioStop> {
  return call('stop_system_audio_capture', args);
}

export function systemAudioSupport(args: Args<'system_audio_support'> = {}): Promise<SystemAudioSupport> {
  return call('system_audio_support', args);
}
