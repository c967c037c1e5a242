import type { Args, Result } from './map.gen';
import { call } from './call';

export function transcribeAudio(args: Args<'transcribe_audio'>): Promise<Result<'transcribe_audio'>> {
  return call('transcribe_audio', args);
}

export function saveTempAudio(args: Args<'save_temp_audio'>): Promise<Result<'save_temp_audio'>> {
  return call('save_temp_audio', args);
}

export function deleteTempAudio(args: Args<'delete_temp_audio'>): Promise<Result<'delete_temp_audio'>> {
  return call('delete_temp_audio', args);
}

export function copyAudioTo(args: Args<'copy_audio_to'>): Promise<Result<'copy_audio_to'>> {
  return call('copy_audio_to', args);
}

export function saveRecordingToVault(
  args: Args<'save_recording_to_vault'>,
): Promise<Result<'save_recording_to_vault'>> {
  return call('save_recording_to_vault', args);
}

export function mixMeetingAudio(args: Args<'mix_meeting_audio'>): Promise<Result<'mix_meeting_audio'>> {
  return call('mix_meeting_audio', args);
}

export function splitMeetingAudio(args: Args<'split_meeting_audio'>): Promise<Result<'split_meeting_audio'>> {
  return call('split_meeting_audio', args);
}

export function ocrDocument(args: Args<'ocr_document'>): Promise<Result<'ocr_document'>> {
  return call('ocr_document', args);
}

export function finishTempAudio(args: Args<'finish_temp_audio'>): Promise<Result<'finish_temp_audio'>> {
  return call('finish_temp_audio', args);
}

export function listInterruptedRecordings(): Promise<Result<'list_interrupted_recordings'>> {
  return call('list_interrupted_recordings', {});
}
