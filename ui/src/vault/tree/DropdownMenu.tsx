import { useEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '../../foundation/cn';
import { rowIcon } from './rowIcon';

export interface DropdownMenuItem {
  label: string;
  icon?: ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  variant?: 'default' | 'danger';
  // A separator line drawn before the item; with a label and no onClick it is a heading.
  separator?: boolean;
}

export interface DropdownMenuProps {
  // The entries, or a function that makes them when the menu opens (a closed menu makes none).
  items: DropdownMenuItem[] | (() => DropdownMenuItem[]);
  title?: string;
}

const MORE = rowIcon('more-horizontal', 'slate-500');

// A small menu behind a "…" button; a click outside or Escape closes it.
export function DropdownMenu({ items, title = 'Actions' }: DropdownMenuProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (rootRef.current && e.target instanceof Node && !rootRef.current.contains(e.target)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        setOpen(false);
        buttonRef.current?.focus();
      }
    };
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div ref={rootRef} role="presentation" className="relative inline-block" onClick={(e) => e.stopPropagation()}>
      <button
        ref={buttonRef}
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex rounded p-0.5 hover:bg-slate-200"
      >
        {MORE}
      </button>
      {open && (
        <div
          role="menu"
          className="absolute right-0 z-50 mt-1 min-w-[11rem] rounded-md border border-slate-200 bg-white py-1 text-sm shadow-lg"
        >
          {(typeof items === 'function' ? items() : items).map((item, i) =>
            item.separator && !item.onClick ? (
              <div
                key={i}
                className="mt-1 border-t border-slate-100 px-3 pb-0.5 pt-1 text-[10px] font-semibold uppercase tracking-wide text-slate-400"
              >
                {item.label}
              </div>
            ) : (
              <button
                key={i}
                type="button"
                role="menuitem"
                disabled={item.disabled}
                onClick={() => {
                  setOpen(false);
                  item.onClick?.();
                }}
                className={cn(
                  'flex w-full items-center gap-2 px-3 py-1 text-left hover:bg-slate-100 disabled:opacity-50',
                  item.separator && 'border-t border-slate-100',
                  item.variant === 'danger' ? 'text-red-600' : 'text-slate-700',
                )}
              >
                {item.icon}
                {item.label}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}
