// @vitest-environment happy-dom
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { existsSync, readFileSync } from 'node:fs';
import { useState } from 'react';
import { startFakeServer, hostPerFile, type FakeServer } from '../testing';
import { RecorderPanel, type RecorderPanelProps } from './RecorderPanel';
import type { RecordingState } from './recorderTypes';

let stt: FakeServer;
beforeAll(async () => {
  stt = await startFakeServer({
    'POST /v1/audio/transcriptions': {
      body: {
        text: 'The back pain started in March.',
        segments: [{ start: 0, end: 2, text: 'The back pain started in March.' }],
      },
    },
  });
});
afterAll(() => stt.close());
hostPerFile();

// The browser's recorder: a microphone that always opens and a recorder of Ogg audio.
class FakeMediaRecorder {
  static isTypeSupported(type: string) {
    return type === 'audio/ogg;codecs=opus';
  }
  state: 'inactive' | 'recording' = 'inactive';
  ondataavailable: ((e: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  start() {
    this.state = 'recording';
  }
  stop() {
    this.state = 'inactive';
    this.ondataavailable?.({ data: new Blob(['OggS fake opus audio'], { type: 'audio/ogg' }) });
    this.onstop?.();
  }
}

beforeEach(() => {
  vi.stubGlobal('MediaRecorder', FakeMediaRecorder);
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: { getUserMedia: async () => ({ getTracks: () => [{ stop() {} }] }) },
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

// The cloud speech-to-text provider takes its address from the configuration: the fake server.
const config = () => ({
  provider: 'mavrel-cloud',
  model: 'transcribing',
  apiKey: 'cloud-credential',
  maxFileSizeMb: 25,
  endpoint: stt.url,
});

function Form(props: Partial<RecorderPanelProps> & { onState?: (s: RecordingState) => void }) {
  const [transcribe, setTranscribe] = useState(0);
  const [clear, setClear] = useState(0);
  const [text, setText] = useState('');
  return (
    <>
      <RecorderPanel
        transcriptionConfig={config()}
        hasTranscriptionApiKey
        onAppendText={(t) => setText((x) => x + t)}
        recordingOwnerLabel="Berg, Anna"
        onRecordingStateChange={props.onState}
        transcribeRequest={transcribe}
        clearRequest={clear}
        {...props}
      />
      <button onClick={() => setTranscribe((n) => n + 1)}>Request transcription</button>
      <button onClick={() => setClear((n) => n + 1)}>Request clear</button>
      <output aria-label="Transcription">{text}</output>
    </>
  );
}

const panelState = () => document.querySelector('[data-recorder-state]')?.getAttribute('data-recorder-state');

describe('RecorderPanel', () => {
  it('goes idle → recording → stopped → cleared, holding the saved file until cleared', async () => {
    const user = userEvent.setup();
    const states: RecordingState[] = [];
    const onAudioFileAvailable = vi.fn();
    const onRecordingDiscarded = vi.fn();
    render(
      <Form
        onState={(s) => states.push(s)}
        onAudioFileAvailable={onAudioFileAvailable}
        onRecordingDiscarded={onRecordingDiscarded}
      />,
    );
    expect(panelState()).toBe('idle');

    await user.click(screen.getByRole('button', { name: 'Record' }));
    expect(panelState()).toBe('recording');
    expect(screen.getByText('for Berg, Anna')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Stop' }));
    await waitFor(() => expect(panelState()).toBe('stopped'));
    await waitFor(() => expect(onAudioFileAvailable).toHaveBeenCalled());
    const path = onAudioFileAvailable.mock.calls[0][0] as string;
    expect(path).toMatch(/\.ogg$/);
    expect(readFileSync(path, 'utf8')).toBe('OggS fake opus audio');

    await user.click(screen.getByRole('button', { name: 'Request clear' }));
    await waitFor(() => expect(panelState()).toBe('idle'));
    await waitFor(() => expect(existsSync(path)).toBe(false));
    expect(onRecordingDiscarded).toHaveBeenCalledTimes(1);
    expect(states[states.length - 1]).toEqual({ hasRecording: false, isRecording: false, isTranscribing: false });
    expect(states).toContainEqual({ hasRecording: false, isRecording: true, isTranscribing: false });
    expect(states).toContainEqual({ hasRecording: true, isRecording: false, isTranscribing: false });
  });

  it('transcribes the held recording on a request and keeps it; a clear request during recording is ignored', async () => {
    const user = userEvent.setup();
    render(<Form />);
    await user.click(screen.getByRole('button', { name: 'Record' }));
    await user.click(screen.getByRole('button', { name: 'Request clear' }));
    expect(panelState()).toBe('recording');
    await user.click(screen.getByRole('button', { name: 'Stop' }));
    await waitFor(() => expect(panelState()).toBe('stopped'));

    const before = stt.requestsTo('POST /v1/audio/transcriptions').length;
    await user.click(screen.getByRole('button', { name: 'Request transcription' }));
    await waitFor(() =>
      expect(screen.getByLabelText('Transcription').textContent).toBe('The back pain started in March.'),
    );
    const sent = stt.requestsTo('POST /v1/audio/transcriptions');
    expect(sent.length).toBe(before + 1);
    expect(sent[sent.length - 1].body).toContain('OggS fake opus audio');
    expect(panelState()).toBe('stopped');
  });

  it('dictation adds the text when it stops and keeps no file', async () => {
    const user = userEvent.setup();
    const onAudioFileAvailable = vi.fn();
    render(<Form onAudioFileAvailable={onAudioFileAvailable} />);
    await user.click(screen.getByRole('button', { name: 'Dictate' }));
    await user.click(screen.getByRole('button', { name: 'Stop' }));
    await waitFor(() =>
      expect(screen.getByLabelText('Transcription').textContent).toBe('The back pain started in March.'),
    );
    await waitFor(() => expect(panelState()).toBe('idle'));
    await waitFor(() => expect(onAudioFileAvailable).toHaveBeenCalled());
    await waitFor(() => expect(existsSync(onAudioFileAvailable.mock.calls[0][0] as string)).toBe(false));
  });

  it('saves a held recording into the vault before a new one starts, and drops it', async () => {
    const user = userEvent.setup();
    const onAudioFileAvailable = vi.fn();
    const onRecordingDiscarded = vi.fn();
    const onSaveRecordingToVault = vi.fn(async () => true);
    render(
      <Form
        onAudioFileAvailable={onAudioFileAvailable}
        onRecordingDiscarded={onRecordingDiscarded}
        onSaveRecordingToVault={onSaveRecordingToVault}
      />,
    );
    await user.click(screen.getByRole('button', { name: 'Record' }));
    await user.click(screen.getByRole('button', { name: 'Stop' }));
    await waitFor(() => expect(panelState()).toBe('stopped'));
    await waitFor(() => expect(onAudioFileAvailable).toHaveBeenCalled());
    const first = onAudioFileAvailable.mock.calls[0][0] as string;

    await user.click(screen.getByRole('button', { name: 'Record' }));
    expect(onSaveRecordingToVault).toHaveBeenCalledTimes(1);
    expect(onRecordingDiscarded).toHaveBeenCalledTimes(1);
    expect(panelState()).toBe('recording');
    await waitFor(() => expect(existsSync(first)).toBe(false));
  });

  it('asks before dropping a held recording that could not be saved', async () => {
    const user = userEvent.setup();
    const onSaveRecordingToVault = vi.fn(() => false);
    render(<Form onSaveRecordingToVault={onSaveRecordingToVault} />);
    await user.click(screen.getByRole('button', { name: 'Record' }));
    await user.click(screen.getByRole('button', { name: 'Stop' }));
    await waitFor(() => expect(panelState()).toBe('stopped'));
    await user.click(screen.getByRole('button', { name: 'Record' }));
    expect(screen.getByRole('alertdialog', { name: 'Discard Recording' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(panelState()).toBe('stopped');
    await user.click(screen.getByRole('button', { name: 'Record' }));
    await user.click(screen.getByRole('button', { name: 'Discard and record' }));
    await waitFor(() => expect(panelState()).toBe('recording'));
  });

  it('shows the meeting tool disabled with the reason when the computer cannot record its sound', async () => {
    render(<Form show={{ meeting: true }} />);
    const meeting = screen.getByRole('button', { name: 'Meeting' });
    await waitFor(() =>
      expect(meeting.getAttribute('title')).toBe('Meeting recording (system audio) is currently macOS-only.'),
    );
    expect(meeting.hasAttribute('disabled')).toBe(true);
  });

  it('reports a refused microphone and stays idle', async () => {
    const user = userEvent.setup();
    Object.defineProperty(navigator, 'mediaDevices', {
      configurable: true,
      value: {
        getUserMedia: async () =>
          Promise.reject(Object.assign(new Error('Permission denied'), { name: 'NotAllowedError' })),
      },
    });
    const onError = vi.fn();
    render(<Form onError={onError} />);
    await user.click(screen.getByRole('button', { name: 'Record' }));
    await waitFor(() =>
      expect(onError).toHaveBeenCalledWith(
        'Microphone access denied. Please allow microphone access in System Settings.',
      ),
    );
    expect(panelState()).toBe('idle');
  });
});
