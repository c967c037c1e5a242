import { useId, useRef } from 'react';
import { AlertTriangle } from 'lucide-react';
import { Button } from './Button';
import { ModalDialog } from './ModalDialog';

export type ConfirmVariant = 'default' | 'danger';

export interface ConfirmDialogProps {
  isOpen: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  // "danger" marks a destructive action: red confirm button, a warning sign, and the focus on
  // the cancel button, so that an Enter pressed as it opens never confirms.
  variant?: ConfirmVariant;
  // The cancel button takes the focus instead of the confirm button (always so for "danger").
  focusCancel?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

// A modal yes/no question. Escape, the close button and a click beside it cancel; Enter
// activates the focused button.
export function ConfirmDialog({
  isOpen,
  title,
  message,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  variant = 'default',
  focusCancel = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const confirmRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const messageId = useId();
  const danger = variant === 'danger';
  return (
    <ModalDialog
      isOpen={isOpen}
      title={title}
      onClose={onCancel}
      alert
      describedBy={messageId}
      className="max-w-md"
      initialFocusRef={danger || focusCancel ? cancelRef : confirmRef}
      footer={
        <>
          <Button ref={cancelRef} variant="secondary" onClick={onCancel}>
            {cancelLabel}
          </Button>
          <Button ref={confirmRef} variant={danger ? 'danger' : 'primary'} onClick={onConfirm}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      <div className="flex gap-3">
        {danger && <AlertTriangle aria-hidden="true" className="mt-0.5 h-5 w-5 shrink-0 text-red-600" />}
        <p id={messageId} className="whitespace-pre-wrap">
          {message}
        </p>
      </div>
    </ModalDialog>
  );
}
