import { useEffect, useEffectEvent, useState } from 'react';
import { Loader2, Sparkles } from 'lucide-react';
import { useTranscriptionSummary } from '../hooks/useTranscriptionSummary';
import { TranscriptionSummaryDialog } from './TranscriptionSummaryDialog';

export interface TranscriptionSummaryButtonProps {
  transcription: string;
  summarySystemPrompt: string;
  summaryUserPrompt: string;
  personName?: string;
  companyName?: string;
  hasRecording: boolean;
  isRecording: boolean;
  isTranscribing: boolean;
  canTranscribe: boolean;
  onRequestTranscription?: () => void;
  onReplaceTranscription?: (text: string) => void;
}

type Request = 'none' | 'requested' | 'transcribing';

const TRANSCRIPTION_FAILED =
  'Transcription failed — the recording is still held. Check the Session error message, or press Transcribe to retry.';

// "Summarize": summarises the transcription, or first has the recorder transcribe a held
// recording and then summarises what it wrote.
export function TranscriptionSummaryButton(props: TranscriptionSummaryButtonProps) {
  const { transcription, personName, companyName, isTranscribing } = props;
  const hook = useTranscriptionSummary(props.summarySystemPrompt, props.summaryUserPrompt);
  const [open, setOpen] = useState(false);
  const [request, setRequest] = useState<Request>('none');
  const [waiting, setWaiting] = useState(false);
  const [localError, setLocalError] = useState('');

  const readyToTranscribe =
    props.hasRecording &&
    props.canTranscribe &&
    !!props.onRequestTranscription &&
    !props.isRecording &&
    !isTranscribing;
  const hasText = transcription.trim() !== '';
  const busy = hook.isSummarizing || waiting;
  const { summarize } = hook;

  // A requested transcription is followed as the recorder reports it: its text is summarised
  // once it arrives (the summary is asked for in an effect, once per arrival); a transcription
  // that ends without text is an error.
  const [arrived, setArrived] = useState<{ text: string } | null>(null);
  if (request !== 'none') {
    if (hasText) {
      setRequest('none');
      setWaiting(false);
      setArrived({ text: transcription });
    } else if (request === 'requested' && isTranscribing) {
      setRequest('transcribing');
    } else if (request === 'transcribing' && !isTranscribing) {
      setRequest('none');
      setWaiting(false);
      setLocalError(TRANSCRIPTION_FAILED);
    }
  }
  const summarizeArrived = useEffectEvent((text: string) => {
    void summarize(text, { personName: personName ?? '', companyName: companyName ?? '' });
  });
  useEffect(() => {
    if (arrived) summarizeArrived(arrived.text);
  }, [arrived]);

  const click = () => {
    setLocalError('');
    if (hasText) {
      setOpen(true);
      void summarize(transcription, { personName: personName ?? '', companyName: companyName ?? '' });
    } else if (readyToTranscribe) {
      setRequest('requested');
      setWaiting(true);
      setOpen(true);
      props.onRequestTranscription?.();
    }
  };

  const close = () => {
    setOpen(false);
    setRequest('none');
    setWaiting(false);
    setLocalError('');
    hook.clear();
  };

  const tooltip = hasText
    ? 'Summarise the transcription (temporary view, not saved)'
    : readyToTranscribe
      ? 'Transcribe the held recording, then summarise it (temporary view, not saved)'
      : 'Record or transcribe audio first to enable summarising';

  return (
    <>
      <button
        type="button"
        title={tooltip}
        disabled={busy || (!hasText && !readyToTranscribe)}
        onClick={click}
        className="inline-flex items-center gap-1 rounded border px-2 py-1 text-xs disabled:opacity-50"
      >
        {busy ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Sparkles className="h-3.5 w-3.5" />}
        Summarize
      </button>
      <TranscriptionSummaryDialog
        isOpen={open}
        summary={hook.summary}
        isSummarizing={busy}
        loadingLabel={waiting ? 'Transcribing the recording…' : 'Summarising the transcription…'}
        error={localError || hook.error}
        onClose={close}
        onReplaceTranscription={props.onReplaceTranscription}
      />
    </>
  );
}
