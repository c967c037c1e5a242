import { useCallback, useState } from 'react';
import { deleteTempAudio, splitMeetingAudio, transcribeAudio as transcribeAudioCommand } from '../commands';
import { dialog } from '../shell';
import { errorText, logger } from '../foundation';
import {
  isAudioFile,
  mergeMeetingTranscripts,
  SUPPORTED_AUDIO_EXTENSIONS,
  transcriptText,
  unsupportedFormatMessage,
} from '../foundation/meetingTranscript';

// Transcribing an audio file the user picks or drops, and a two-track meeting recording.

export interface TranscriptionConfig {
  provider: string;
  model: string;
  apiKey: string;
  maxFileSizeMb: number;
  endpoint?: string | null;
}

export interface TranscriptionOutcome {
  text: string | null;
  error?: string;
}

export interface UseAudioFileTranscriptionResult {
  isTranscribing: boolean;
  transcriptionResult: string;
  transcriptionError: string;
  transcribeAudio: (config: TranscriptionConfig) => Promise<TranscriptionOutcome>;
  transcribeFile: (filePath: string, config: TranscriptionConfig) => Promise<TranscriptionOutcome>;
  transcribeMeeting: (mixedPath: string, config: TranscriptionConfig) => Promise<TranscriptionOutcome>;
  clearTranscription: () => void;
}

function missingKeyMessage(provider: string): string {
  return `Please provide an API key for ${provider} in the settings to use transcription.`;
}

function commandArgs(config: TranscriptionConfig, filePath: string) {
  return {
    provider: config.provider,
    model: config.model,
    apiKey: config.apiKey,
    filePath,
    maxFileSizeMb: config.maxFileSizeMb,
    endpoint: config.endpoint ? config.endpoint : null,
  };
}

export function useAudioFileTranscription(): UseAudioFileTranscriptionResult {
  const [isTranscribing, setIsTranscribing] = useState(false);
  const [transcriptionResult, setTranscriptionResult] = useState('');
  const [transcriptionError, setTranscriptionError] = useState('');

  const refuse = useCallback((error: string): TranscriptionOutcome => {
    setTranscriptionError(error);
    return { text: null, error };
  }, []);

  const transcribeOne = useCallback(
    async (filePath: string, config: TranscriptionConfig): Promise<TranscriptionOutcome> => {
      if (!isAudioFile(filePath)) return refuse(unsupportedFormatMessage(filePath));
      setIsTranscribing(true);
      setTranscriptionError('');
      try {
        const text = transcriptText(await transcribeAudioCommand(commandArgs(config, filePath)));
        setTranscriptionResult(text);
        return { text };
      } catch (e) {
        logger.error('Transcription failed:', e);
        const error = errorText(e);
        setTranscriptionError(error);
        return { text: null, error };
      } finally {
        setIsTranscribing(false);
      }
    },
    [refuse],
  );

  const transcribeFile = useCallback(
    async (filePath: string, config: TranscriptionConfig) => {
      if (!config.apiKey) return refuse(missingKeyMessage(config.provider));
      return transcribeOne(filePath, config);
    },
    [refuse, transcribeOne],
  );

  const transcribeAudio = useCallback(
    async (config: TranscriptionConfig): Promise<TranscriptionOutcome> => {
      if (!config.apiKey) return refuse(missingKeyMessage(config.provider));
      let chosen: string | string[] | null;
      try {
        chosen = await dialog.open({
          multiple: false,
          filters: [{ name: 'Audio', extensions: [...SUPPORTED_AUDIO_EXTENSIONS] }],
        });
      } catch (e) {
        logger.error('File dialog failed:', e);
        return refuse(errorText(e));
      }
      if (typeof chosen !== 'string') return { text: null };
      return transcribeOne(chosen, config);
    },
    [refuse, transcribeOne],
  );

  const transcribeMeeting = useCallback(
    async (mixedPath: string, config: TranscriptionConfig): Promise<TranscriptionOutcome> => {
      if (!config.apiKey) return refuse(missingKeyMessage(config.provider));
      setIsTranscribing(true);
      setTranscriptionError('');
      let split: { localPath: string; remotePath: string } | undefined;
      try {
        split = await splitMeetingAudio({ mixedPath });
        const sides = split;
        const [mic, far] = await Promise.all([
          transcribeAudioCommand(commandArgs(config, sides.localPath)),
          transcribeAudioCommand(commandArgs(config, sides.remotePath)),
        ]);
        const text = transcriptText(mergeMeetingTranscripts(mic, far));
        setTranscriptionResult(text);
        return { text };
      } catch (e) {
        logger.error('Meeting transcription failed:', e);
        const error = errorText(e);
        setTranscriptionError(error);
        return { text: null, error };
      } finally {
        if (split) {
          for (const path of [split.localPath, split.remotePath]) void deleteTempAudio({ path }).catch(() => undefined);
        }
        setIsTranscribing(false);
      }
    },
    [refuse],
  );

  const clearTranscription = useCallback(() => {
    setTranscriptionResult('');
    setTranscriptionError('');
  }, []);

  return {
    isTranscribing,
    transcriptionResult,
    transcriptionError,
    transcribeAudio,
    transcribeFile,
    transcribeMeeting,
    clearTranscription,
  };
}
