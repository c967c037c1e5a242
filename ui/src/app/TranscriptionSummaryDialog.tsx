import { useEffect, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { MarkdownEditor } from '../components';
import { useResetOn } from '../hooks/useResetOn';
import { DialogFrame } from './DialogFrame';

export interface TranscriptionSummaryDialogProps {
  isOpen: boolean;
  summary: string;
  isSummarizing: boolean;
  loadingLabel?: string;
  error: string;
  onClose: () => void;
  onReplaceTranscription?: (text: string) => void;
}

// A temporary, editable view of the transcription's summary: copy it or let it replace the
// transcription; nothing is saved.
export function TranscriptionSummaryDialog({
  isOpen,
  summary,
  isSummarizing,
  loadingLabel = 'Summarising the transcription…',
  error,
  onClose,
  onReplaceTranscription,
}: TranscriptionSummaryDialogProps) {
  const [text, setText] = useState(summary);
  const [copied, setCopied] = useState(false);

  useResetOn(isOpen ? summary : null, (shown) => {
    if (shown === null) return;
    setText(shown);
    setCopied(false);
  });

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);

  if (!isOpen) return null;
  const usable = !isSummarizing && !error && text.trim() !== '';

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
    } catch {
      // Copying is a convenience; the text stays in the dialog.
    }
  };

  return (
    <DialogFrame
      title="Transcription summary"
      onClose={onClose}
      className="w-[720px] max-w-[94vw]"
      footer={
        <>
          <span className="mr-auto text-xs text-gray-500">Editable — not saved. Close to discard.</span>
          <button
            type="button"
            disabled={!usable}
            onClick={() => void copy()}
            className="rounded border px-3 py-1.5 text-sm disabled:opacity-50"
          >
            {copied ? 'Copied' : 'Copy'}
          </button>
          {onReplaceTranscription && (
            <button
              type="button"
              disabled={!usable}
              title="Overwrite the transcription with this summary — click into the Session field and press Cmd-Z to undo"
              onClick={() => {
                onReplaceTranscription(text);
                onClose();
              }}
              className="rounded border px-3 py-1.5 text-sm disabled:opacity-50"
            >
              Replace transcription
            </button>
          )}
          <button type="button" onClick={onClose} className="rounded bg-gray-800 px-3 py-1.5 text-sm text-white">
            Close
          </button>
        </>
      }
    >
      {isSummarizing ? (
        <div className="flex items-center gap-2 py-8 text-sm text-gray-600">
          <Loader2 className="h-4 w-4 animate-spin" />
          {loadingLabel}
        </div>
      ) : error ? (
        <div className="rounded border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700">{error}</div>
      ) : (
        <MarkdownEditor
          value={text}
          onChange={setText}
          minHeight="140px"
          maxHeight="60vh"
          placeholder="The summary will appear here."
          allowFullscreen={false}
        />
      )}
    </DialogFrame>
  );
}
