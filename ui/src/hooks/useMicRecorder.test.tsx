// @vitest-environment happy-dom
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { hostPerFile } from '../testing';
import { setTransport } from '../shell';
import { transport } from '../shell/transport';
import { blobToBase64 } from '../foundation/recordingFormat';
import { useMicRecorder } from './useMicRecorder';

hostPerFile();

// The browser's microphone and recorder, as far as the hook uses them.
class FakeRecorder {
  static supported: string[] = [];
  // Pieces given when the recording stops, after the one given at its start.
  static atStop: string[] = [];
  // Settles once the last recorder stopped has run its stop handler.
  static stopped: Promise<void> = Promise.resolve();
  // The recorder made last, to hand over pieces while it records.
  static current: FakeRecorder | null = null;
  static isTypeSupported(type: string) {
    return FakeRecorder.supported.includes(type);
  }
  state: 'inactive' | 'recording' = 'inactive';
  ondataavailable: ((e: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  constructor(
    readonly stream: unknown,
    readonly options?: { mimeType?: string },
  ) {
    FakeRecorder.current = this;
  }
  give(piece: string) {
    if (this.state === 'recording') this.ondataavailable?.({ data: new Blob([piece]) });
  }
  start() {
    this.state = 'recording';
    this.ondataavailable?.({ data: new Blob(['RIFFaudio-bytes']) });
  }
  stop() {
    this.state = 'inactive';
    for (const piece of FakeRecorder.atStop) this.ondataavailable?.({ data: new Blob([piece]) });
    FakeRecorder.stopped = new Promise((resolve) =>
      setTimeout(() => {
        this.onstop?.();
        resolve();
      }, 0),
    );
  }
}

function installMicrophone(getUserMedia: () => Promise<unknown>) {
  const track = { stop: vi.fn() };
  vi.stubGlobal('MediaRecorder', FakeRecorder);
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: { getUserMedia: vi.fn(async () => ({ getTracks: () => [track], ...((await getUserMedia()) as object) })) },
  });
  return track;
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeRecorder.atStop = [];
});

describe('microphone recorder', () => {
  it('saves a recording of a browser that only records audio/mp4 as an m4a file', async () => {
    FakeRecorder.supported = ['audio/mp4'];
    const track = installMicrophone(async () => ({}));
    const { result, unmount } = renderHook(() => useMicRecorder());
    await act(() => result.current.startRecording());
    expect(result.current.isRecording).toBe(true);
    expect(result.current.mediaStream).not.toBeNull();
    act(() => result.current.stopRecording());
    await waitFor(() => expect(result.current.recordingFilePath).not.toBeNull(), { timeout: 10_000 });
    const path = result.current.recordingFilePath as string;
    expect(path).toMatch(/\.m4a$/);
    expect(readFileSync(path, 'utf8')).toBe('RIFFaudio-bytes');
    expect(result.current.isRecording).toBe(false);
    expect(result.current.mediaStream).toBeNull();
    expect(track.stop).toHaveBeenCalled();

    act(() => result.current.clearRecording());
    await waitFor(() => expect(existsSync(path)).toBe(false), { timeout: 10_000 });
    expect(result.current.hasRecording).toBe(false);
    unmount();
  });

  it('in the desktop program appends each piece to one file as it comes, in order', async () => {
    FakeRecorder.supported = ['audio/webm;codecs=opus'];
    FakeRecorder.atStop = ['-second', '-third'];
    installMicrophone(async () => ({}));
    // The desktop program's way of sending pieces, over the host's temporary folder.
    const host = transport();
    const sends: (string | undefined)[] = [];
    setTransport({
      call: (cmd, args) => host.call(cmd, args),
      async sendRecording(audio, extension, appendTo) {
        sends.push(appendTo);
        const bytes = Buffer.from(await audio.arrayBuffer()).toString('base64');
        if (appendTo === undefined)
          return (await host.call('save_temp_audio', { audioBase64: bytes, extension })) as string;
        appendFileSync(appendTo, Buffer.from(bytes, 'base64'));
        return appendTo;
      },
    });
    try {
      const { result, unmount } = renderHook(() => useMicRecorder());
      await act(() => result.current.startRecording());
      act(() => result.current.stopRecording());
      await waitFor(() => expect(result.current.recordingFilePath).not.toBeNull(), { timeout: 10_000 });
      const path = result.current.recordingFilePath as string;
      expect(readFileSync(path, 'utf8')).toBe('RIFFaudio-bytes-second-third');
      expect(sends).toEqual([undefined, path, path]);
      act(() => result.current.clearRecording());
      await waitFor(() => expect(existsSync(path)).toBe(false), { timeout: 10_000 });
      unmount();
    } finally {
      setTransport(host);
    }
  });

  it('says at once when the program refuses a piece, and keeps what was recorded before it', async () => {
    FakeRecorder.supported = ['audio/webm;codecs=opus'];
    installMicrophone(async () => ({}));
    const host = transport();
    const refused = { type: 'FileWriteError', message: 'Failed to write temp audio file: No space left on device' };
    setTransport({
      call: (cmd, args) => host.call(cmd, args),
      async sendRecording(audio, extension, appendTo) {
        if (appendTo !== undefined) throw refused;
        const bytes = Buffer.from(await audio.arrayBuffer()).toString('base64');
        return (await host.call('save_temp_audio', { audioBase64: bytes, extension })) as string;
      },
    });
    try {
      const { result, unmount } = renderHook(() => useMicRecorder());
      await act(() => result.current.startRecording());
      act(() => FakeRecorder.current?.give('-second'));
      // Nobody pressed Stop: the refusal is shown, and the recording ends with the file it has.
      await waitFor(
        () =>
          expect(result.current.recordingError).toBe(
            'The recording could not be written: Failed to write temp audio file: No space left on device. What was recorded so far is kept.',
          ),
        { timeout: 10_000 },
      );
      await waitFor(() => expect(result.current.recordingFilePath).not.toBeNull(), { timeout: 10_000 });
      expect(result.current.isRecording).toBe(false);
      const path = result.current.recordingFilePath as string;
      expect(readFileSync(path, 'utf8')).toBe('RIFFaudio-bytes');
      act(() => result.current.clearRecording());
      await waitFor(() => expect(existsSync(path)).toBe(false), { timeout: 10_000 });
      unmount();
    } finally {
      setTransport(host);
    }
  });

  it('leaves no file when a running recording is cleared', async () => {
    FakeRecorder.supported = ['audio/webm;codecs=opus'];
    installMicrophone(async () => ({}));
    const { result, unmount } = renderHook(() => useMicRecorder());
    await act(() => result.current.startRecording());
    act(() => result.current.clearRecording());
    // The recorder's stop handler has run, and a recording it kept would have been read and its
    // save answered by now: a read of the same kind and a host round trip queued after it are done.
    await act(async () => {
      await FakeRecorder.stopped;
      await blobToBase64(new Blob(['RIFFaudio-bytes']));
      await transport().call('cloud_install_id', {});
    });
    expect(result.current.recordingFilePath).toBeNull();
    expect(result.current.recordingDuration).toBe(0);
    expect(result.current.isRecording).toBe(false);
    unmount();
  });

  it.each([
    [
      'NotAllowedError',
      'Permission denied',
      'Microphone access denied. Please allow microphone access in System Settings.',
    ],
    ['NotFoundError', 'Requested device not found', 'No microphone found. Please connect a microphone.'],
    ['Error', 'Device busy', 'Device busy'],
  ])('shows %s as a message and opens nothing', async (name, message, shown) => {
    installMicrophone(async () => {
      throw Object.assign(new Error(message), { name });
    });
    const { result, unmount } = renderHook(() => useMicRecorder());
    await act(() => result.current.startRecording());
    expect(result.current.recordingError).toBe(shown);
    expect(result.current.isRecording).toBe(false);
    expect(result.current.mediaStream).toBeNull();
    unmount();
  });
});
