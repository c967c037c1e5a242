import { useEffect, useId, useRef, type ReactNode, type RefObject } from 'react';
import { useLatest } from '../hooks/useLatest';
import { createPortal } from 'react-dom';
import { X } from 'lucide-react';
import { cn } from '../foundation/cn';
import { focusableIn, isTopDialog, popDialog, pushDialog, trapTab } from './focusTrap';

export interface ModalDialogProps {
  isOpen: boolean;
  title: ReactNode;
  onClose: () => void;
  children?: ReactNode;
  // Buttons at the bottom, right-aligned.
  footer?: ReactNode;
  // Width and height of the panel (Tailwind classes); default a medium-wide dialog.
  className?: string;
  bodyClassName?: string;
  // The element that takes the focus when the dialog opens; else the first focusable one.
  initialFocusRef?: RefObject<HTMLElement | null>;
  // A click on the dimmed backdrop closes the dialog (default true).
  closeOnBackdrop?: boolean;
  // Shows the close button in the header (default true).
  showCloseButton?: boolean;
  // Extra content in the header, before the close button.
  headerActions?: ReactNode;
  // Sets the dialog's role to "alertdialog" (confirmations).
  alert?: boolean;
  describedBy?: string;
  testId?: string;
}

// The frame of every modal dialog of the page: dimmed backdrop, title bar, body and footer.
// Escape closes it (the innermost one only, and not when an element inside already used the key),
// Tab stays inside it, and the focus goes back to where it was when the dialog closes.
export function ModalDialog(props: ModalDialogProps) {
  if (!props.isOpen) return null;
  return createPortal(<OpenDialog {...props} />, document.body);
}

function OpenDialog({
  title,
  onClose,
  children,
  footer,
  className,
  bodyClassName,
  initialFocusRef,
  closeOnBackdrop = true,
  showCloseButton = true,
  headerActions,
  alert = false,
  describedBy,
  testId,
}: ModalDialogProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const onCloseRef = useLatest(onClose);

  useEffect(() => {
    const id = Symbol('dialog');
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    pushDialog(id);
    const panel = panelRef.current;
    if (panel) {
      const target = initialFocusRef?.current ?? focusableIn(panel).find((el) => !el.dataset.dialogClose) ?? panel;
      target.focus();
    }
    const onKey = (event: KeyboardEvent) => {
      if (!isTopDialog(id) || !panelRef.current) return;
      if (event.key === 'Escape') {
        if (event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        onCloseRef.current();
      } else {
        trapTab(event, panelRef.current);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      popDialog(id);
      if (previous && previous.isConnected) previous.focus();
    };
    // Focus is taken once, when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, []);

  return (
    <div
      role="presentation"
      className="fixed inset-0 z-[400] flex items-center justify-center bg-slate-900/40 p-4"
      onMouseDown={(e) => {
        if (closeOnBackdrop && e.target === e.currentTarget) onCloseRef.current();
      }}
    >
      <div
        ref={panelRef}
        role={alert ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={describedBy}
        tabIndex={-1}
        data-testid={testId}
        className={cn(
          'flex max-h-[90vh] w-full max-w-lg flex-col overflow-hidden rounded-lg bg-white shadow-xl focus:outline-none',
          className,
        )}
      >
        <div className="flex items-center gap-2 border-b border-slate-200 px-5 py-3">
          <h2 id={titleId} className="min-w-0 flex-1 truncate text-base font-semibold text-slate-900">
            {title}
          </h2>
          {headerActions}
          {showCloseButton && (
            <button
              type="button"
              aria-label="Close"
              title="Close"
              data-dialog-close="true"
              onClick={() => onCloseRef.current()}
              className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-slate-800 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500"
            >
              <X className="h-4 w-4" />
            </button>
          )}
        </div>
        <div className={cn('min-h-0 flex-1 overflow-auto px-5 py-4 text-sm text-slate-700', bodyClassName)}>
          {children}
        </div>
        {footer && (
          <div className="flex justify-end gap-2 border-t border-slate-200 bg-slate-50 px-5 py-3">{footer}</div>
        )}
      </div>
    </div>
  );
}
