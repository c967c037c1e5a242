import { useId, type ReactNode } from 'react';
import { LayerCloseButton, MODAL_PANEL_EDGE, ModalFrame } from '../components';
import { cn } from '../foundation/cn';

export interface DialogFrameProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
  footer: ReactNode;
  // The panel's width (default a narrow card).
  className?: string;
}

// The card of the form's small dialogs on the modal frame: title, close button, body and footer.
export function DialogFrame({ title, onClose, children, footer, className }: DialogFrameProps) {
  const titleId = useId();
  return (
    <ModalFrame
      onClose={onClose}
      layer="note"
      labelledBy={titleId}
      backdropClassName="flex items-center justify-center bg-black/40"
      className={cn('w-[480px] max-w-[92vw] rounded-lg bg-white', MODAL_PANEL_EDGE, className)}
    >
      <div className="flex items-center justify-between border-b px-4 py-3">
        <h2 id={titleId} className="text-sm font-semibold text-gray-900">
          {title}
        </h2>
        <LayerCloseButton onClick={onClose} tooltip={false} className="rounded p-1 text-gray-500 hover:bg-gray-100" />
      </div>
      <div className="space-y-3 px-4 py-3">{children}</div>
      <div className="flex items-center justify-end gap-2 border-t px-4 py-3">{footer}</div>
    </ModalFrame>
  );
}
