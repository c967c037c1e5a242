import { useCallback, useEffect, useRef, useState } from 'react';
import { deleteTempAudio, finishTempAudio, saveTempAudio } from '../commands';
import { recordingSender } from '../shell';
import { errorText } from '../foundation/errors';
import { blobToBase64, chooseRecordingFormat, microphoneErrorText } from '../foundation/recordingFormat';

// Records from the microphone in the page and hands the recording to the back end as a temporary
// audio file. In the desktop program each piece the recorder gives (one a second) is appended
// to the file as it comes, so stopping only waits for the last piece and the page never holds
// the whole recording, and a recording cut short by the program's end is still on disk; the
// file gets its recording name when the recording stops. Elsewhere the recording goes as one
// Base64 text at the end.

export const RECORDER_TIMESLICE_MS = 1000;

// Shown as soon as the program refuses a piece; the recording stops there and keeps what came.
export function pieceRefusedText(error: unknown): string {
  return `The recording could not be written: ${errorText(error) || 'unknown error'}. What was recorded so far is kept.`;
}

export interface UseMicRecorderResult {
  isRecording: boolean;
  recordingDuration: number;
  recordingFilePath: string | null;
  recordingError: string | null;
  mediaStream: MediaStream | null;
  hasRecording: boolean;
  startRecording: () => Promise<void>;
  stopRecording: () => void;
  clearRecording: () => void;
  replaceRecording: (path: string) => void;
}

export function useMicRecorder(): UseMicRecorderResult {
  const [isRecording, setIsRecording] = useState(false);
  const [recordingDuration, setRecordingDuration] = useState(0);
  const [recordingFilePath, setRecordingFilePath] = useState<string | null>(null);
  const [recordingError, setRecordingError] = useState<string | null>(null);
  const [mediaStream, setMediaStream] = useState<MediaStream | null>(null);

  const recorder = useRef<MediaRecorder | null>(null);
  const stream = useRef<MediaStream | null>(null);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  // Raised by clearRecording: a recording of an older generation is never kept.
  const generation = useRef(0);
  const filePath = useRef<string | null>(null);
  const alive = useRef(true);

  const stopTimer = useCallback(() => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
  }, []);

  const releaseMicrophone = useCallback(() => {
    stream.current?.getTracks().forEach((t) => t.stop());
    stream.current = null;
    if (alive.current) setMediaStream(null);
  }, []);

  const startRecording = useCallback(async () => {
    setRecordingError(null);
    let opened: MediaStream | null = null;
    try {
      opened = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (e) {
      opened?.getTracks().forEach((t) => t.stop());
      setRecordingError(microphoneErrorText(e));
      return;
    }
    const format = chooseRecordingFormat((type) => MediaRecorder.isTypeSupported(type));
    let rec: MediaRecorder;
    try {
      rec = format.mimeType ? new MediaRecorder(opened, { mimeType: format.mimeType }) : new MediaRecorder(opened);
    } catch (e) {
      opened.getTracks().forEach((t) => t.stop());
      setRecordingError(microphoneErrorText(e));
      return;
    }
    const chunks: Blob[] = [];
    const mine = ++generation.current;
    stream.current = opened;
    recorder.current = rec;
    const send = recordingSender();
    // The pieces sent so far, one after another: the file's path once the first is kept.
    let sent: Promise<string | null> = Promise.resolve(null);
    let sendError: unknown = undefined;
    const sendPiece = (piece: Blob) => {
      if (!send) return;
      sent = sent.then(async (path) => {
        if (sendError !== undefined) return path;
        try {
          return await send(piece, format.extension, path ?? undefined);
        } catch (e) {
          // Refused: said at once, and the recording ends with what the file already holds.
          sendError = e;
          if (alive.current && mine === generation.current) setRecordingError(pieceRefusedText(e));
          if (rec.state === 'recording') rec.stop();
          return path;
        }
      });
    };
    rec.ondataavailable = (event: BlobEvent) => {
      if (!event.data || event.data.size === 0) return;
      if (send) sendPiece(event.data);
      else chunks.push(event.data);
    };
    rec.onstop = () => {
      stopTimer();
      const audio = new Blob(chunks, { type: format.mimeType ?? 'audio/webm' });
      opened.getTracks().forEach((t) => t.stop());
      if (stream.current === opened) releaseMicrophone();
      if (recorder.current === rec) recorder.current = null;
      if (mine !== generation.current) {
        // Cleared while recording: what was sent goes again.
        void sent.then((path) => (path ? deleteTempAudio({ path }) : null)).catch(() => undefined);
        return;
      }
      void (async () => {
        try {
          let path: string;
          if (send) {
            if ((await sent) === null && sendError === undefined) sendPiece(audio); // nothing recorded: an empty file
            const last = await sent;
            // A refused piece was said when it came; what reached the file before it is kept.
            if (last === null) return;
            path = await finishTempAudio({ path: last }).catch((e: unknown) => {
              if (alive.current && mine === generation.current) setRecordingError(pieceRefusedText(e));
              return last;
            });
          } else {
            path = await saveTempAudio({ audioBase64: await blobToBase64(audio), extension: format.extension });
          }
          if (mine !== generation.current) {
            // Cleared while the file was being written: remove it again.
            void deleteTempAudio({ path }).catch(() => undefined);
            return;
          }
          filePath.current = path;
          if (alive.current) setRecordingFilePath(path);
        } catch (e) {
          if (alive.current) setRecordingError(errorText(e) || 'Failed to save recording');
        } finally {
          if (alive.current && mine === generation.current) setIsRecording(false);
        }
      })();
    };
    rec.start(RECORDER_TIMESLICE_MS);
    setMediaStream(opened);
    setIsRecording(true);
    const startedAt = Date.now();
    setRecordingDuration(0);
    stopTimer();
    timer.current = setInterval(() => {
      setRecordingDuration(Math.floor((Date.now() - startedAt) / 1000));
    }, 1000);
  }, [releaseMicrophone, stopTimer]);

  const stopRecording = useCallback(() => {
    const rec = recorder.current;
    if (rec && rec.state === 'recording') rec.stop();
  }, []);

  const clearRecording = useCallback(() => {
    stopTimer();
    generation.current += 1;
    const rec = recorder.current;
    recorder.current = null;
    if (rec && rec.state !== 'inactive') rec.stop();
    releaseMicrophone();
    const path = filePath.current;
    filePath.current = null;
    if (path) void deleteTempAudio({ path }).catch(() => undefined);
    setIsRecording(false);
    setRecordingDuration(0);
    setRecordingFilePath(null);
    setRecordingError(null);
  }, [releaseMicrophone, stopTimer]);

  const replaceRecording = useCallback((path: string) => {
    filePath.current = path;
    setRecordingFilePath(path);
  }, []);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (timer.current !== null) clearInterval(timer.current);
      generation.current += 1;
      const rec = recorder.current;
      if (rec && rec.state !== 'inactive') rec.stop();
      stream.current?.getTracks().forEach((t) => t.stop());
    };
  }, []);

  return {
    isRecording,
    recordingDuration,
    recordingFilePath,
    recordingError,
    mediaStream,
    hasRecording: recordingFilePath !== null,
    startRecording,
    stopRecording,
    clearRecording,
    replaceRecording,
  };
}
