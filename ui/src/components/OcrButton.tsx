import { useEffect, useState } from 'react';
import { FileSearch, Loader2 } from 'lucide-react';
import { cn } from '../foundation/cn';
import { isProtectedMode } from '../foundation/privacyMode';
import { usePdfOcr, type OcrResult } from '../hooks/usePdfOcr';
import { ConfirmDialog } from './ConfirmDialog';

export interface OcrButtonProps {
  // "default": a bordered button; "inline": a plain one for tool rows on a coloured background.
  variant?: 'default' | 'inline';
  // The icon alone, with the label as tooltip.
  compact?: boolean;
  disabled?: boolean;
  onError?: (message: string) => void;
  // The recognised document; its `markdown` is the text.
  onOcred: (result: OcrResult) => void;
  className?: string;
}

// Lets the user pick a PDF whose text the active model profile recognises. In a vault that
// protects names the user is asked first, since the document is sent whole.
export function OcrButton({
  variant = 'default',
  compact = false,
  disabled = false,
  onError,
  onOcred,
  className,
}: OcrButtonProps) {
  const { pickAndOcr, loading, error, clearError } = usePdfOcr();
  const [asking, setAsking] = useState(false);

  useEffect(() => {
    if (error) {
      onError?.(error);
      clearError();
    }
  }, [error, onError, clearError]);

  const run = async () => {
    const result = await pickAndOcr();
    if (result) onOcred(result);
  };

  const label = loading ? 'Reading PDF…' : 'OCR PDF';
  return (
    <>
      <button
        type="button"
        disabled={disabled || loading}
        onClick={() => (isProtectedMode() ? setAsking(true) : void run())}
        title="Read the text of a PDF with the active model"
        aria-label={compact ? label : undefined}
        className={cn(
          'inline-flex items-center gap-1.5 rounded-md text-xs font-medium disabled:cursor-not-allowed disabled:opacity-50',
          variant === 'default'
            ? 'border border-slate-300 bg-white px-2.5 py-1 text-slate-700 hover:bg-slate-50'
            : 'px-2 py-1 text-slate-600 hover:bg-slate-100 hover:text-slate-900',
          className,
        )}
      >
        {loading ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <FileSearch className="h-3.5 w-3.5" />}
        {!compact && label}
      </button>
      <ConfirmDialog
        isOpen={asking}
        title="Send Document"
        message="This vault protects names, but a PDF is sent whole and unprotected to the active model for text recognition. Send it anyway?"
        confirmLabel="Choose PDF and send"
        focusCancel
        onConfirm={() => {
          setAsking(false);
          void run();
        }}
        onCancel={() => setAsking(false)}
      />
    </>
  );
}
