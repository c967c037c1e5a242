import { useId, type ReactNode } from 'react';
import { cn } from '../foundation/cn';
import { LayerCloseButton } from './LayerCloseButton';
import { MODAL_PANEL_EDGE } from './modalPanel';
import { ModalFrame, type ModalFrameProps } from './ModalFrame';

export interface ModalDialogProps extends Pick<
  ModalFrameProps,
  'onClose' | 'children' | 'initialFocusRef' | 'closeOnBackdrop' | 'alert' | 'describedBy' | 'testId'
> {
  isOpen: boolean;
  title: ReactNode;
  // Buttons at the bottom, right-aligned.
  footer?: ReactNode;
  // Width and height of the panel (Tailwind classes); default a medium-wide dialog.
  className?: string;
  bodyClassName?: string;
  // Shows the close button in the header (default true).
  showCloseButton?: boolean;
  // Extra content in the header, before the close button.
  headerActions?: ReactNode;
}

// The titled dialog of the page on the modal frame: title bar, body and footer.
export function ModalDialog({ isOpen, ...props }: ModalDialogProps) {
  return isOpen ? <TitledDialog {...props} /> : null;
}

function TitledDialog({
  title,
  onClose,
  children,
  footer,
  className,
  bodyClassName,
  showCloseButton = true,
  headerActions,
  ...frame
}: Omit<ModalDialogProps, 'isOpen'>) {
  const titleId = useId();
  return (
    <ModalFrame
      {...frame}
      onClose={onClose}
      labelledBy={titleId}
      className={cn(
        'flex max-h-[90vh] w-full max-w-lg flex-col overflow-hidden rounded-lg bg-white',
        MODAL_PANEL_EDGE,
        className,
      )}
    >
      <div className="flex items-center gap-2 border-b border-slate-200 px-5 py-3">
        <h2 id={titleId} className="min-w-0 flex-1 truncate text-base font-semibold text-slate-900">
          {title}
        </h2>
        {headerActions}
        {showCloseButton && (
          <LayerCloseButton
            onClick={onClose}
            className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
          />
        )}
      </div>
      <div className={cn('min-h-0 flex-1 overflow-auto px-5 py-4 text-sm text-slate-700', bodyClassName)}>
        {children}
      </div>
      {footer && <div className="flex justify-end gap-2 border-t border-slate-200 bg-slate-50 px-5 py-3">{footer}</div>}
    </ModalFrame>
  );
}
