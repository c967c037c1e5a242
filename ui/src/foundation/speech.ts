// The speech-to-text engines of the cloud service and the transcription defaults.

export const TRANSCRIPTION_ENGINES = ['transcribing', 'transcribing_diarization', 'transcribing_dia2'] as const;

// Engines whose transcripts carry speaker labels.
export const DIARIZATION_ENGINES: readonly string[] = ['transcribing_diarization', 'transcribing_dia2'];

export const DEFAULT_TRANSCRIPTION_PROVIDER = 'mavrel-cloud';
export const DEFAULT_TRANSCRIPTION_MODEL = 'transcribing_diarization';

export const DEFAULT_MAX_FILE_SIZE_MB = 15;
export const MAX_FILE_SIZE_RANGE = { min: 1, max: 25, step: 1 } as const;
