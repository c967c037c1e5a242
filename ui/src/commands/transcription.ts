import type { MeetingSplit, TranscriptionResult } from './types';
import type { Args } from './map.gen';
import { call } from './call';

export function transcribeAudio(args: Args<'transcribe_audio'>): Promise<TranscriptionResult> {
  return call('transcribe_audio', args);
}

export function saveTempAudio(args: Args<'save_temp_audio'>): Promise<string> {
  return call('save_temp_audio', args);
}

export function deleteTempAudio(args: Args<'delete_temp_audio'>): Promise<null> {
  return call('delete_temp_audio', args);
}

export function copyAudioTo(args: Args<'copy_audio_to'>): Promise<string> {
  return call('copy_audio_to', args);
}

export function saveRecordingToVault(args: Args<'save_recording_to_vault'>): Promise<string> {
  return call('save_recording_to_vault', args);
}

export function mixMeetingAudio(args: Args<'mix_meeting_audio'>): Promise<string> {
  return call('mix_meeting_audio', args);
}

export function splitMeetingAudio(args: Args<'split_meeting_audio'>): Promise<MeetingSplit> {
  return call('split_meeting_audio', args);
}

export function ocrDocument(args: Args<'ocr_document'>): Promise<string> {
  return call('ocr_document', args);
}
