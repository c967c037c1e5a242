// What the recorder panel reports and takes.

export interface RecorderTools {
  record?: boolean;
  dictate?: boolean;
  upload?: boolean;
  meeting?: boolean;
}

export interface RecordingState {
  hasRecording: boolean;
  isRecording: boolean;
  isTranscribing: boolean;
}

// A recording is either kept for transcription or saving ("record"), transcribed as soon as it
// stops ("dictate"), or a meeting whose far side comes from the computer's sound output.
export type RecordingKind = 'record' | 'dictate' | 'meeting';

// Below this loudest sample level the system-audio side of a meeting counts as silent.
export const SILENT_PEAK = 0.005;

export function formatDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const m = Math.floor(s / 60);
  return `${String(m).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
}
