import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { usePopupPlacement } from '../../components/usePopupPlacement';
import { cn } from '../../foundation/cn';
import { rowIcon } from './rowIcon';
import { isTabKey } from '../../components/focusTrap';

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

// Which entry takes the focus when the menu opens.
type Opening = 'first' | 'last';

// A small menu behind a "…" button. It is drawn over the page beside its button, opening upward
// when there is no room below and scrolling when it is taller than the room, so that every entry
// can be reached. Up and Down move between the entries (Home and End to the ends), Enter or Space
// chooses one, Escape closes the menu and gives the focus back to the button; Tab or a click
// outside closes it.
export function DropdownMenu({ items, title = 'Actions' }: DropdownMenuProps) {
  const [opening, setOpening] = useState<Opening | null>(null);
  const open = opening !== null;
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const style = usePopupPlacement(open, buttonRef, menuRef, { width: 'content', minWidth: 176, align: 'end' });

  const close = (refocus: boolean) => {
    setOpening(null);
    if (refocus) buttonRef.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (!(e.target instanceof Node)) return;
      if (rootRef.current?.contains(e.target) || menuRef.current?.contains(e.target)) return;
      setOpening(null);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  // The entry to focus once the menu is placed (a hidden element takes no focus).
  const pendingFocus = useRef<Opening | null>(null);
  useLayoutEffect(() => {
    pendingFocus.current = opening;
  }, [opening]);
  useLayoutEffect(() => {
    const which = pendingFocus.current;
    if (!which || style.visibility === 'hidden') return;
    pendingFocus.current = null;
    const entries = entriesOf(menuRef.current);
    (which === 'first' ? entries[0] : entries.at(-1))?.focus({ preventScroll: true });
  }, [opening, style]);

  const onMenuKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const entries = entriesOf(menuRef.current);
    const at = entries.indexOf(document.activeElement as HTMLButtonElement);
    const go = (i: number) => {
      e.preventDefault();
      entries[(i + entries.length) % entries.length]?.focus();
    };
    if (e.key === 'ArrowDown') go(at + 1);
    else if (e.key === 'ArrowUp') go(at < 0 ? -1 : at - 1);
    else if (e.key === 'Home') go(0);
    else if (e.key === 'End') go(-1);
    else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close(true);
    } else if (isTabKey(e)) close(false);
  };

  const list = open ? (typeof items === 'function' ? items() : items) : [];
  return (
    <div ref={rootRef} role="presentation" className="relative inline-block" onClick={(e) => e.stopPropagation()}>
      <button
        ref={buttonRef}
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => (open ? close(false) : setOpening('first'))}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            e.preventDefault();
            e.stopPropagation();
            setOpening(e.key === 'ArrowDown' ? 'first' : 'last');
          }
        }}
        className="flex rounded p-0.5 hover:bg-slate-200"
      >
        {MORE}
      </button>
      {open &&
        createPortal(
          // Key presses in the menu stay in it: the row around the button takes keys of its own.
          <div
            ref={menuRef}
            role="menu"
            aria-label={title}
            tabIndex={-1}
            style={style}
            onKeyDown={(e) => {
              e.stopPropagation();
              onMenuKey(e);
            }}
            onClick={(e) => e.stopPropagation()}
            className="z-[450] min-w-[11rem] overflow-y-auto rounded-md border border-slate-200 bg-white py-1 text-sm shadow-lg"
          >
            {list.map((item, i) =>
              item.separator && !item.onClick ? (
                <div
                  key={i}
                  role="separator"
                  aria-label={item.label}
                  className="mt-1 border-t border-slate-100 px-3 pb-0.5 pt-1 text-[10px] font-semibold uppercase tracking-wide text-slate-500"
                >
                  {item.label}
                </div>
              ) : (
                <button
                  key={i}
                  type="button"
                  role="menuitem"
                  tabIndex={-1}
                  disabled={item.disabled}
                  onClick={() => {
                    close(true);
                    item.onClick?.();
                  }}
                  className={cn(
                    'flex w-full items-center gap-2 whitespace-nowrap px-3 py-1 text-left hover:bg-slate-100 focus:bg-slate-100 focus:outline-none disabled:opacity-50',
                    item.separator && 'border-t border-slate-100',
                    item.variant === 'danger' ? 'text-red-600' : 'text-slate-700',
                  )}
                >
                  {item.icon}
                  {item.label}
                </button>
              ),
            )}
          </div>,
          document.body,
        )}
    </div>
  );
}

// The entries that can be chosen, in order.
function entriesOf(menu: HTMLElement | null): HTMLButtonElement[] {
  return menu ? [...menu.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)')] : [];
}
