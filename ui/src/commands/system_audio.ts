import type { Args, Result } from './map.gen';
import { call } from './call';

export function startSystemAudioCapture(
  args: Args<'start_system_audio_capture'> = {},
): Promise<Result<'start_system_audio_capture'>> {
  return call('start_system_audio_capture', args);
}

export function stopSystemAudioCapture(
  args: Args<'stop_system_audio_capture'> = {},
): Promise<Result<'stop_system_audio_capture'>> {
  return call('stop_system_audio_capture', args);
}

export function systemAudioSupport(args: Args<'system_audio_support'> = {}): Promise<Result<'system_audio_support'>> {
  return call('system_audio_support', args);
}
