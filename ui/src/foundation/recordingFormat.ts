// The recording formats the page tries, in order; the first the browser's recorder supports wins.

export interface RecordingFormat {
  mimeType: string | undefined;
  extension: string;
}

export const RECORDING_FORMATS: ReadonlyArray<{ mimeType: string; extension: string }> = [
  { mimeType: 'audio/webm;codecs=opus', extension: 'webm' },
  { mimeType: 'audio/webm', extension: 'webm' },
  { mimeType: 'audio/ogg;codecs=opus', extension: 'ogg' },
  { mimeType: 'audio/mp4', extension: 'm4a' },
];

export function chooseRecordingFormat(isTypeSupported: (mimeType: string) => boolean): RecordingFormat {
  for (const f of RECORDING_FORMATS) {
    try {
      if (isTypeSupported(f.mimeType)) return f;
    } catch {
      // A recorder that cannot answer supports nothing we know of.
    }
  }
  return { mimeType: undefined, extension: 'webm' };
}

// The text shown when the microphone cannot be opened.
export function microphoneErrorText(error: unknown): string {
  const name =
    error instanceof Error || (typeof error === 'object' && error !== null)
      ? String((error as { name?: unknown }).name ?? '')
      : '';
  const raw =
    error instanceof Error || (typeof error === 'object' && error !== null)
      ? String((error as { message?: unknown }).message ?? '')
      : typeof error === 'string'
        ? error
        : '';
  const message = raw || 'Failed to access microphone';
  const probe = `${name} ${message}`;
  if (probe.includes('Permission denied') || probe.includes('NotAllowedError'))
    return 'Microphone access denied. Please allow microphone access in System Settings.';
  if (probe.includes('NotFoundError') || probe.includes('no audio input'))
    return 'No microphone found. Please connect a microphone.';
  return message;
}

// The bytes of a recording as Base64, read by the browser without building a copy in script.
export function blobToBase64(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error ?? new Error('Failed to read recording'));
    reader.onload = () => {
      const url = String(reader.result ?? '');
      const comma = url.indexOf(',');
      resolve(comma < 0 ? '' : url.slice(comma + 1));
    };
    reader.readAsDataURL(blob);
  });
}
