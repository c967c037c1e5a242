import { Loader2 } from 'lucide-react';

export interface DialogFooterButtonsProps {
  confirmLabel: string;
  canConfirm: boolean;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

// "Cancel" and the dialog's own action, which shows a spinner while its work runs.
export function DialogFooterButtons({ confirmLabel, canConfirm, busy, onCancel, onConfirm }: DialogFooterButtonsProps) {
  return (
    <>
      <button type="button" onClick={onCancel} className="rounded border px-3 py-1.5 text-sm">
        Cancel
      </button>
      <button
        type="button"
        disabled={!canConfirm}
        onClick={onConfirm}
        className="inline-flex items-center gap-1 rounded bg-blue-600 px-3 py-1.5 text-sm text-white disabled:opacity-50"
      >
        {busy && <Loader2 className="h-3.5 w-3.5 animate-spin" />}
        {confirmLabel}
      </button>
    </>
  );
}
