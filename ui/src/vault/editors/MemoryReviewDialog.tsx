import { useState } from 'react';
import { X } from 'lucide-react';
import { useResetOn } from '../../hooks/useResetOn';
import { Button, LayerCloseButton, MarkdownEditor, ModalDialog } from '../../components';
import { errorText } from '../../foundation/errors';

export interface MemoryReviewDialogProps {
  open: boolean;
  patientName: string;
  current: string;
  proposed: string;
  status?: 'ready' | 'synthesizing' | 'failed';
  error?: string | null;
  saving?: boolean;
  onApprove: (text: string) => void;
  onSkip: () => void;
  onRetry?: () => void;
}

// Lets the practitioner approve (possibly edited), retry or skip a proposed memory update.
export function MemoryReviewDialog({
  open,
  patientName,
  current,
  proposed,
  status = 'ready',
  error,
  saving = false,
  onApprove,
  onSkip,
  onRetry,
}: MemoryReviewDialogProps) {
  const [text, setText] = useState(proposed);
  useResetOn(proposed, setText);
  return (
    <ModalDialog
      isOpen={open}
      title="Review person memory"
      onClose={onSkip}
      className="max-w-3xl"
      showCloseButton={false}
      headerActions={
        <LayerCloseButton
          label="Skip (don't update memory)"
          onClick={onSkip}
          className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </LayerCloseButton>
      }
      footer={
        <>
          <Button variant="secondary" disabled={saving} onClick={onSkip}>
            Skip
          </Button>
          {status === 'failed' ? (
            onRetry && <Button onClick={onRetry}>Retry</Button>
          ) : (
            <Button disabled={status === 'synthesizing' || saving || !text.trim()} onClick={() => onApprove(text)}>
              Approve &amp; save
            </Button>
          )}
        </>
      }
    >
      <p className="mb-2 text-sm text-slate-600">{`${patientName} · AI-proposed — nothing is saved until you approve`}</p>
      {status === 'synthesizing' ? (
        <p className="text-sm">Still synthesizing this update… you can close this and check back later.</p>
      ) : status === 'failed' ? (
        <div className="space-y-1 text-sm">
          <p>This memory update failed to synthesize.</p>
          {error && <p className="text-red-600">{errorText(error)}</p>}
          <p>Retry to run it again, or skip to discard it (your existing memory is untouched).</p>
        </div>
      ) : (
        <div className="space-y-2">
          <h4 className="text-xs font-semibold text-slate-600">Proposed memory (editable)</h4>
          <MarkdownEditor
            value={text}
            onChange={setText}
            minHeight="10rem"
            maxHeight="28rem"
            allowFullscreen={false}
            ariaLabel="Proposed memory (editable)"
          />
          {current.trim() && (
            <details>
              <summary className="cursor-pointer text-xs text-slate-600">Previous memory (for reference)</summary>
              <pre className="mt-1 whitespace-pre-wrap font-sans text-sm text-slate-600">{current}</pre>
            </details>
          )}
        </div>
      )}
    </ModalDialog>
  );
}
