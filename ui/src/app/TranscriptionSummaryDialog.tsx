import { useEffect, useState } from 'react';
import { Loader2, X } from 'lucide-react';
import { MarkdownEditor } from '../components';
import { useResetOn } from '../hooks/useResetOn';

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
    if (!isOpen) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [isOpen, onClose]);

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
    <div
      role="presentation"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Transcription summary"
        className="flex w-[720px] max-w-[94vw] flex-col rounded-lg bg-white shadow-xl"
      >
        <div className="flex items-center justify-between border-b px-4 py-3">
          <h2 className="text-sm font-semibold text-gray-900">Transcription summary</h2>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="rounded p-1 text-gray-500 hover:bg-gray-100"
          >
            <X className="h-4 w-4" />
          </button>
        </div>
        <div className="px-4 py-3">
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
        </div>
        <div className="flex items-center gap-2 border-t px-4 py-3">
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
        </div>
      </div>
    </div>
  );
}
