import { useEffect, useEffectEvent, useRef, useState } from 'react';
import { useCommandAnswer } from '../hooks/useCommandAnswer';
import { useLatest } from '../hooks/useLatest';
import { AudioLines, Loader2, Mic, Square, Trash2, Upload, Users, Wand2 } from 'lucide-react';
import {
  deleteTempAudio,
  mixMeetingAudio,
  startSystemAudioCapture,
  stopSystemAudioCapture,
  systemAudioSupport,
} from '../commands';
import { errorText } from '../foundation/errors';
import { useAudioFileTranscription, type TranscriptionConfig } from '../hooks/useAudioFileTranscription';
import { SUPPORTED_AUDIO_EXTENSIONS } from '../foundation/meetingTranscript';
import { useMicRecorder } from '../hooks/useMicRecorder';
import { useInterruptedRecordings } from '../hooks/useInterruptedRecordings';
import { InterruptedRecordingOffer } from './InterruptedRecordingOffer';
import { dialog } from '../shell';
import { cn } from '../foundation/cn';
import { ConfirmDialog } from './ConfirmDialog';
import {
  SILENT_PEAK,
  formatDuration,
  type RecorderTools,
  type RecordingKind,
  type RecordingState,
} from './recorderTypes';
import { IconButton } from './IconButton';

export interface RecorderPanelProps {
  transcriptionConfig: TranscriptionConfig;
  hasTranscriptionApiKey: boolean;
  // Which tools to show: record, dictate and upload by default, meeting only when asked.
  show?: RecorderTools;
  // Text transcribed from a recording or an uploaded file.
  onAppendText: (text: string) => void;
  // The path of the recording now held, or of an uploaded audio file.
  onAudioFileAvailable?: (path: string) => void;
  onError?: (message: string) => void;
  // Whom the recording is for, shown while recording and while it is held.
  recordingOwnerLabel?: string;
  onRecordingStateChange?: (state: RecordingState) => void;
  // Each change transcribes the held recording (when one is held and nothing else runs).
  transcribeRequest?: number;
  // Saves the held recording (or the recording at `path`) into the vault; true when it was saved.
  onSaveRecordingToVault?: (path?: string) => Promise<boolean> | boolean;
  // The held recording is gone (saved, discarded or cleared).
  onRecordingDiscarded?: () => void;
  // Each change drops the held recording, unless a recording is running.
  clearRequest?: number;
  className?: string;
}

interface MeetingCapture {
  systemPath: string;
  systemStartedAt: number;
  micStartedAt: number;
  peak: number | null;
  stopped: boolean;
}

const toolButton =
  'inline-flex items-center gap-1.5 rounded-md border border-slate-300 bg-white px-2.5 py-1 text-xs font-medium text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50';

// Records, dictates, transcribes uploaded audio and records meetings, holding at most one
// recording until it is transcribed, saved or dropped.
export function RecorderPanel({
  transcriptionConfig,
  hasTranscriptionApiKey,
  show,
  onAppendText,
  onAudioFileAvailable,
  onError,
  recordingOwnerLabel,
  onRecordingStateChange,
  transcribeRequest,
  onSaveRecordingToVault,
  onRecordingDiscarded,
  clearRequest,
  className,
}: RecorderPanelProps) {
  const mic = useMicRecorder();
  const interrupted = useInterruptedRecordings();
  const tx = useAudioFileTranscription();
  const tools = { record: true, dictate: true, upload: true, meeting: false, ...show };
  const [kind, setKind] = useState<RecordingKind>('record');
  const [preparing, setPreparing] = useState(false);
  const [askReplace, setAskReplace] = useState<RecordingKind | null>(null);
  // Whether the computer's sound can be recorded, asked while the meeting tool is shown.
  const meetingSupport = useCommandAnswer(tools.meeting ? 'meeting' : null, () =>
    systemAudioSupport().then(
      (s) => ({ supported: s.supported, reason: s.reason ?? '' }),
      (e: unknown) => ({ supported: false, reason: errorText(e) }),
    ),
  ).value;
  const meeting = useRef<MeetingCapture | null>(null);
  const handledPath = useRef<string | null>(null);
  const propsRef = useLatest({
    transcriptionConfig,
    onAppendText,
    onAudioFileAvailable,
    onError,
    onRecordingDiscarded,
    onSaveRecordingToVault,
  });
  const liveRef = useLatest({ mic, tx, kind });

  const isTranscribing = tx.isTranscribing || preparing;
  const state: RecordingState = { hasRecording: mic.hasRecording, isRecording: mic.isRecording, isTranscribing };

  const report = (message: string) => propsRef.current.onError?.(message);

  const reportState = useEffectEvent((now: RecordingState) => onRecordingStateChange?.(now));
  const { hasRecording, isRecording } = state;
  useEffect(() => {
    reportState({ hasRecording, isRecording, isTranscribing });
  }, [hasRecording, isRecording, isTranscribing]);

  const onRecordingError = useEffectEvent((message: string) => {
    report(message);
    const capture = meeting.current;
    if (capture && !capture.stopped) {
      // The microphone did not open (or its file was lost): the capture has nothing to go with.
      meeting.current = null;
      void stopSystemAudioCapture()
        .then((s) => deleteTempAudio({ path: s.path }))
        .catch(() => undefined);
    }
  });
  useEffect(() => {
    if (mic.recordingError) onRecordingError(mic.recordingError);
  }, [mic.recordingError]);

  const drop = () => {
    liveRef.current.mic.clearRecording();
    handledPath.current = null;
    propsRef.current.onRecordingDiscarded?.();
  };

  const transcribeHeld = async (): Promise<boolean> => {
    const { mic: m, tx: t, kind: k } = liveRef.current;
    const path = m.recordingFilePath;
    if (!path) return false;
    const cfg = propsRef.current.transcriptionConfig;
    const outcome = k === 'meeting' ? await t.transcribeMeeting(path, cfg) : await t.transcribeFile(path, cfg);
    if (outcome.text !== null && outcome.text !== undefined) {
      propsRef.current.onAppendText(outcome.text);
      return true;
    }
    if (outcome.error) report(outcome.error);
    return false;
  };

  // A new file of the recorder: a meeting is first joined with the system audio; a dictation is
  // transcribed at once and dropped when that worked.
  const onRecordingFile = useEffectEvent((path: string | null | undefined) => {
    if (!path || path === handledPath.current) return;
    handledPath.current = path;
    const capture = meeting.current;
    if (kind === 'meeting' && capture && capture.stopped) {
      meeting.current = null;
      setPreparing(true);
      void (async () => {
        try {
          const mixed = await mixMeetingAudio({
            micPath: path,
            systemPath: capture.systemPath,
            sysLeadMs: Math.round(capture.micStartedAt - capture.systemStartedAt),
          });
          void deleteTempAudio({ path }).catch(() => undefined);
          void deleteTempAudio({ path: capture.systemPath }).catch(() => undefined);
          handledPath.current = mixed;
          liveRef.current.mic.replaceRecording(mixed);
          propsRef.current.onAudioFileAvailable?.(mixed);
          if (capture.peak !== null && capture.peak < SILENT_PEAK) {
            report("The computer's sound output was silent: only the microphone was recorded.");
          }
        } catch (e) {
          // Without the far side the microphone recording is still held.
          setKind('record');
          propsRef.current.onAudioFileAvailable?.(path);
          report(errorText(e));
        } finally {
          setPreparing(false);
        }
      })();
      return;
    }
    propsRef.current.onAudioFileAvailable?.(path);
    if (kind === 'dictate' && hasTranscriptionApiKey) {
      void transcribeHeld().then((ok) => {
        if (ok && liveRef.current.mic.recordingFilePath === path) drop();
      });
    }
  });
  useEffect(() => onRecordingFile(mic.recordingFilePath), [mic.recordingFilePath]);

  // Counter requests from the form; the values at mount are no request.
  const lastTranscribe = useRef(transcribeRequest);
  const onTranscribeRequest = useEffectEvent(() => {
    const { mic: m, tx: t } = liveRef.current;
    if (m.hasRecording && !m.isRecording && !t.isTranscribing && !preparing) void transcribeHeld();
  });
  useEffect(() => {
    if (transcribeRequest === lastTranscribe.current) return;
    lastTranscribe.current = transcribeRequest;
    onTranscribeRequest();
  }, [transcribeRequest]);
  const lastClear = useRef(clearRequest);
  const onClearRequest = useEffectEvent(() => {
    const m = liveRef.current.mic;
    if (!m.isRecording && m.hasRecording) drop();
  });
  useEffect(() => {
    if (clearRequest === lastClear.current) return;
    lastClear.current = clearRequest;
    onClearRequest();
  }, [clearRequest]);

  const begin = async (k: RecordingKind) => {
    setKind(k);
    handledPath.current = null;
    if (k !== 'meeting') {
      await liveRef.current.mic.startRecording();
      return;
    }
    let started: { path: string; startedAtEpochMs: number };
    try {
      started = await startSystemAudioCapture();
    } catch (e) {
      report(errorText(e));
      setKind('record');
      return;
    }
    meeting.current = {
      systemPath: started.path,
      systemStartedAt: started.startedAtEpochMs,
      micStartedAt: Date.now(),
      peak: null,
      stopped: false,
    };
    await liveRef.current.mic.startRecording();
    if (meeting.current) meeting.current.micStartedAt = Date.now();
  };

  // Starting while a recording is held: it is saved into the vault when the form can do that,
  // otherwise the user decides whether to drop it.
  const start = async (k: RecordingKind) => {
    if (liveRef.current.mic.hasRecording) {
      const save = propsRef.current.onSaveRecordingToVault;
      let saved = false;
      if (save) {
        try {
          saved = await save();
        } catch (e) {
          report(errorText(e));
        }
      }
      if (!saved) {
        setAskReplace(k);
        return;
      }
      drop();
    }
    await begin(k);
  };

  const stop = async () => {
    const capture = meeting.current;
    if (liveRef.current.kind === 'meeting' && capture) {
      try {
        const stopped = await stopSystemAudioCapture();
        capture.peak = stopped.peak;
        capture.systemPath = stopped.path;
      } catch (e) {
        report(errorText(e));
        meeting.current = null;
        setKind('record');
      }
      capture.stopped = true;
    }
    liveRef.current.mic.stopRecording();
  };

  const upload = async () => {
    let chosen: string | string[] | null;
    try {
      chosen = await dialog.open({
        multiple: false,
        filters: [{ name: 'Audio', extensions: [...SUPPORTED_AUDIO_EXTENSIONS] }],
      });
    } catch (e) {
      report(errorText(e));
      return;
    }
    if (typeof chosen !== 'string') return;
    propsRef.current.onAudioFileAvailable?.(chosen);
    const outcome = await liveRef.current.tx.transcribeFile(chosen, propsRef.current.transcriptionConfig);
    if (outcome.text !== null && outcome.text !== undefined) propsRef.current.onAppendText(outcome.text);
    else if (outcome.error) report(outcome.error);
  };

  const busy = mic.isRecording || isTranscribing;
  const noKeyTitle = 'Add a transcription API key in Settings to transcribe';
  const owner = recordingOwnerLabel ? <span className="truncate text-slate-500">for {recordingOwnerLabel}</span> : null;

  return (
    <div
      className={cn('flex flex-wrap items-center gap-1.5 text-xs', className)}
      data-recorder-state={mic.isRecording ? 'recording' : mic.hasRecording ? 'stopped' : 'idle'}
    >
      {interrupted.current && (
        <InterruptedRecordingOffer
          seconds={interrupted.current.seconds}
          busy={interrupted.busy}
          error={interrupted.error}
          onSave={() => {
            const save = propsRef.current.onSaveRecordingToVault;
            if (save) void interrupted.keep((path) => save(path));
          }}
          onDiscard={() => void interrupted.discard()}
        />
      )}
      {mic.isRecording ? (
        <>
          <span
            className="inline-flex items-center gap-1.5 rounded-md bg-red-50 px-2 py-1 font-medium text-red-700"
            role="status"
          >
            <span className="h-2 w-2 animate-pulse rounded-full bg-red-600" />
            {kind === 'dictate' ? 'Dictating' : kind === 'meeting' ? 'Recording meeting' : 'Recording'}{' '}
            <span className="tabular-nums">{formatDuration(mic.recordingDuration)}</span>
          </span>
          {owner}
          <button
            type="button"
            className={cn(toolButton, 'border-red-300 text-red-700 hover:bg-red-50')}
            onClick={() => void stop()}
          >
            <Square className="h-3.5 w-3.5 fill-current" />
            Stop
          </button>
        </>
      ) : (
        <>
          {tools.record && (
            <button
              type="button"
              className={toolButton}
              disabled={isTranscribing}
              onClick={() => void start('record')}
              title="Record audio"
            >
              <Mic className="h-3.5 w-3.5" />
              Record
            </button>
          )}
          {tools.dictate && (
            <button
              type="button"
              className={toolButton}
              disabled={isTranscribing || !hasTranscriptionApiKey}
              onClick={() => void start('dictate')}
              title={hasTranscriptionApiKey ? 'Dictate: the text is added when you stop' : noKeyTitle}
            >
              <AudioLines className="h-3.5 w-3.5" />
              Dictate
            </button>
          )}
          {tools.upload && (
            <button
              type="button"
              className={toolButton}
              disabled={busy || !hasTranscriptionApiKey}
              onClick={() => void upload()}
              title={hasTranscriptionApiKey ? 'Transcribe an audio file' : noKeyTitle}
            >
              <Upload className="h-3.5 w-3.5" />
              Upload
            </button>
          )}
          {tools.meeting && (
            <button
              type="button"
              className={toolButton}
              disabled={isTranscribing || !meetingSupport?.supported}
              onClick={() => void start('meeting')}
              title={
                meetingSupport && !meetingSupport.supported
                  ? meetingSupport.reason
                  : "Record a meeting: your microphone and the computer's sound"
              }
            >
              <Users className="h-3.5 w-3.5" />
              Meeting
            </button>
          )}
        </>
      )}
      {!mic.isRecording && mic.hasRecording && (
        <>
          <span
            className="inline-flex items-center gap-1 rounded-md bg-slate-100 px-2 py-1 text-slate-700"
            role="status"
          >
            Recording ready
            {mic.recordingDuration > 0 && (
              <span className="tabular-nums">({formatDuration(mic.recordingDuration)})</span>
            )}
          </span>
          {owner}
          <button
            type="button"
            className={toolButton}
            disabled={isTranscribing || !hasTranscriptionApiKey}
            onClick={() => void transcribeHeld()}
            title={hasTranscriptionApiKey ? 'Transcribe the recording' : noKeyTitle}
          >
            <Wand2 className="h-3.5 w-3.5" />
            Transcribe
          </button>
          <IconButton
            variant="plain"
            className={toolButton}
            disabled={isTranscribing}
            onClick={drop}
            title="Discard the recording"
            label="Discard recording"
          >
            <Trash2 className="h-3.5 w-3.5" />
          </IconButton>
        </>
      )}
      {isTranscribing && (
        <span className="inline-flex items-center gap-1 text-slate-500" role="status">
          <Loader2 className="h-3.5 w-3.5 animate-spin" />
          {preparing ? 'Preparing…' : 'Transcribing…'}
        </span>
      )}
      <ConfirmDialog
        isOpen={askReplace !== null}
        title="Discard Recording"
        message="A recording is still held and has not been saved. Discard it and start a new one?"
        confirmLabel="Discard and record"
        variant="danger"
        focusCancel
        onConfirm={() => {
          const k = askReplace;
          setAskReplace(null);
          drop();
          if (k) void begin(k);
        }}
        onCancel={() => setAskReplace(null)}
      />
    </div>
  );
}
