import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useLatest } from '../hooks/useLatest';
import { cn } from '../foundation/cn';
import { focusableIn, isTopDialog, popDialog, pushDialog, trapTab } from './focusTrap';

// The stacking order of the page's modal layers, bottom to top. What opens from inside a layer
// lies above it: a dialog over a full-screen editor, the expanded question editor over its
// dialog, the selection box over any editor it was opened from.
const LAYERS = {
  note: 'z-50',
  fieldEditor: 'z-[300]',
  fullscreen: 'z-[350]',
  dialog: 'z-[400]',
  expandedEditor: 'z-[420]',
  selectionBox: 'z-[1100]',
} as const;

export type ModalLayer = keyof typeof LAYERS;

export interface ModalFrameProps {
  onClose: () => void;
  children?: ReactNode;
  layer?: ModalLayer;
  // The accessible name: the id of the visible title, else a text.
  labelledBy?: string;
  label?: string;
  describedBy?: string;
  // Sets the role to "alertdialog" (confirmations).
  alert?: boolean;
  // The panel covers the whole window, white, its content in a column.
  fullscreen?: boolean;
  // Size and look of the panel; `style` places a floating one.
  className?: string;
  style?: CSSProperties;
  // The backdrop's look (default dimmed, the panel centred). Without a backdrop the panel floats
  // over the page, which stays usable with the mouse.
  backdropClassName?: string;
  backdrop?: boolean;
  // A press on the backdrop closes the frame (default true).
  closeOnBackdrop?: boolean;
  // Takes the focus when the frame opens; else an element inside that took it while mounting
  // keeps it, else the first focusable element other than a close button, else the panel.
  initialFocusRef?: RefObject<HTMLElement | null>;
  testId?: string;
}

// The bare frame of every modal layer of the page: backdrop, layer order, accessible name,
// focus taken in and given back on close, Tab kept inside, and Escape, which closes the innermost
// open layer only (and not when an element inside already used the key).
export function ModalFrame({
  onClose,
  children,
  layer = 'dialog',
  labelledBy,
  label,
  describedBy,
  alert = false,
  fullscreen = false,
  className,
  style,
  backdropClassName = fullscreen ? '' : 'flex items-center justify-center bg-slate-900/40 p-4',
  backdrop = true,
  closeOnBackdrop = true,
  initialFocusRef,
  testId,
}: ModalFrameProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useLatest(onClose);
  // Taken while rendering: an element inside may take the focus before the frame's effect runs.
  const [previous] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));

  // Set up in the commit that shows the frame, so that a key pressed as soon as it shows reaches it.
  useLayoutEffect(() => {
    const id = Symbol('modal layer');
    pushDialog(id);
    const panel = panelRef.current;
    if (panel && (initialFocusRef?.current || !panel.contains(document.activeElement))) {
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
    // Focus is taken once, when the frame opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, []);

  const panel = (
    <div
      ref={panelRef}
      role={alert ? 'alertdialog' : 'dialog'}
      aria-modal={backdrop ? 'true' : undefined}
      aria-labelledby={labelledBy}
      aria-label={labelledBy ? undefined : label}
      aria-describedby={describedBy}
      tabIndex={-1}
      data-testid={testId}
      style={style}
      className={cn(
        'focus:outline-none',
        fullscreen && 'flex h-full w-full flex-col bg-white',
        !backdrop && cn('fixed', LAYERS[layer]),
        className,
      )}
    >
      {children}
    </div>
  );
  return createPortal(
    backdrop ? (
      <div
        role="presentation"
        className={cn('fixed inset-0', LAYERS[layer], backdropClassName)}
        onMouseDown={(e) => {
          if (closeOnBackdrop && e.target === e.currentTarget) onCloseRef.current();
        }}
      >
        {panel}
      </div>
    ) : (
      panel
    ),
    document.body,
  );
}
