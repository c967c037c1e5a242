import type { TranscriptionResult, TranscriptSegment } from '../commands';

// Audio-file checks, transcript text with speaker labels, and the merge of a meeting's two sides.

export const SUPPORTED_AUDIO_EXTENSIONS = ['mp3', 'wav', 'm4a', 'ogg', 'flac', 'webm'] as const;

export type Transcript = TranscriptionResult;

interface TimedSegment {
  start: number;
  end: number;
  speaker: string;
  text: string;
}

export const MIC_SPEAKER = 'person 1';
export const FAR_SPEAKER = 'person 2';
const SAME_SPEAKER_GAP_S = 2;
const ECHO_MIN_WORDS = 3;
const ECHO_WORD_SHARE = 0.8;

export function fileExtension(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

export function isAudioFile(path: string): boolean {
  return (SUPPORTED_AUDIO_EXTENSIONS as readonly string[]).includes(fileExtension(path));
}

export function unsupportedFormatMessage(path: string): string {
  const ext = fileExtension(path) || 'unknown';
  return `Unsupported file format: .${ext}. Supported formats: ${SUPPORTED_AUDIO_EXTENSIONS.join(', ')}.`;
}

// One "[speaker] text" line per segment when any segment names a speaker; else the plain text.
export function transcriptText(result: Transcript): string {
  const labelled = result.segments.some((s) => (s.speaker ?? '').trim() !== '');
  if (!labelled) return result.text;
  return result.segments.map((s) => `[${(s.speaker ?? '').trim() || 'speaker_unknown'}] ${s.text.trim()}`).join('\n');
}

function words(text: string): string[] {
  return text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s]/gu, '')
    .split(/\s+/u)
    .filter((w) => w !== '');
}

function isEcho(mic: TimedSegment, far: TimedSegment[]): boolean {
  const micWords = words(mic.text);
  if (micWords.length < ECHO_MIN_WORDS) return false;
  const duration = Math.max(0, mic.end - mic.start);
  return far.some((f) => {
    const overlap = Math.min(mic.end, f.end) - Math.max(mic.start, f.start);
    const considered = duration > 0 ? overlap >= duration / 2 : overlap > 0;
    if (!considered) return false;
    const farWords = new Set(words(f.text));
    const shared = micWords.filter((w) => farWords.has(w)).length;
    return shared / micWords.length >= ECHO_WORD_SHARE;
  });
}

function trimmedSegments(t: Transcript, speaker: string): TimedSegment[] {
  return t.segments
    .map((s: TranscriptSegment) => ({ start: s.start ?? 0, end: s.end ?? 0, speaker, text: s.text.trim() }))
    .filter((s) => s.text !== '');
}

// One conversation from the microphone side ("person 1") and the far side ("person 2"): the
// far side's echo in the microphone is dropped, and neighbouring turns of one speaker joined.
export function mergeMeetingTranscripts(mic: Transcript, far: Transcript): Transcript {
  const micSegs = trimmedSegments(mic, MIC_SPEAKER);
  const farSegs = trimmedSegments(far, FAR_SPEAKER);
  if (micSegs.length === 0 || farSegs.length === 0) {
    const entries: TimedSegment[] = [];
    if (mic.text.trim() !== '') entries.push({ start: 0, end: 0, speaker: MIC_SPEAKER, text: mic.text.trim() });
    if (far.text.trim() !== '') entries.push({ start: 0, end: 0, speaker: FAR_SPEAKER, text: far.text.trim() });
    return { text: entries.map((e) => e.text).join('\n'), segments: entries };
  }
  const all = [
    ...micSegs.filter((s) => !isEcho(s, farSegs)).map((s) => ({ ...s, side: 0 })),
    ...farSegs.map((s) => ({ ...s, side: 1 })),
  ].sort((a, b) => a.start - b.start || a.side - b.side);
  const kept: TimedSegment[] = [];
  for (const s of all) {
    const last = kept[kept.length - 1];
    if (last && last.speaker === s.speaker && s.start <= last.end + SAME_SPEAKER_GAP_S) {
      last.text = `${last.text} ${s.text}`;
      last.end = Math.max(last.end, s.end);
    } else {
      kept.push({ start: s.start, end: s.end, speaker: s.speaker, text: s.text });
    }
  }
  return { text: kept.map((s) => s.text).join('\n'), segments: kept };
}
