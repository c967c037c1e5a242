import type { ReactNode } from 'react';
import { X } from 'lucide-react';

export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
  footer: ReactNode;
}

// The dimmed backdrop and card of the small note dialogs; a click on the backdrop closes.
export function DialogFrame({ title, onClose, children, footer }: DialogFrameProps) {
  return (
    <div
      role="presentation"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
      data-testid="dialog-backdrop"
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="w-[480px] max-w-[92vw] rounded-lg bg-white shadow-xl"
      >
        <div className="flex items-center justify-between border-b px-4 py-3">
          <h2 className="text-sm font-semibold text-gray-900">{title}</h2>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="rounded p-1 text-gray-500 hover:bg-gray-100"
          >
            <X className="h-4 w-4" />
          </button>
        </div>
        <div className="space-y-3 px-4 py-3">{children}</div>
        <div className="flex justify-end gap-2 border-t px-4 py-3">{footer}</div>
      </div>
    </div>
  );
}
