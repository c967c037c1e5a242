import type { MouseEventHandler, ReactNode } from 'react';
import { cn } from '../foundation/cn';

// The title is the tooltip and, unless `label` gives another one, the accessible name; a button
// without a tooltip names itself by `label` alone.
type IconButtonNaming = { title: string; label?: string } | { title?: undefined; label: string };

export type IconButtonProps = IconButtonNaming & {
  onClick?: MouseEventHandler<HTMLButtonElement>;
  onMouseDown?: MouseEventHandler<HTMLButtonElement>;
  // A toggle's state, announced as pressed or not; left out, the button is no toggle.
  isActive?: boolean;
  // Whether the part the button shows or hides is open; left out, the button opens nothing.
  expanded?: boolean;
  // "square" is the toolbar's square button; "plain" takes its whole look from `className`.
  variant?: 'square' | 'plain';
  className?: string;
  disabled?: boolean;
  tabIndex?: number;
  children: ReactNode;
};

// A button holding one icon and nothing else.
export function IconButton({
  onClick,
  onMouseDown,
  isActive,
  expanded,
  variant = 'square',
  title,
  label,
  className,
  disabled = false,
  tabIndex,
  children,
}: IconButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={label ?? title}
      aria-pressed={isActive}
      aria-expanded={expanded}
      disabled={disabled}
      tabIndex={tabIndex}
      onClick={onClick}
      onMouseDown={onMouseDown}
      className={
        variant === 'plain'
          ? className
          : cn(
              'inline-flex h-8 w-8 items-center justify-center rounded-md text-slate-600 transition-colors',
              'hover:bg-slate-100 hover:text-slate-900 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
              'disabled:cursor-not-allowed disabled:opacity-50',
              isActive === true && 'bg-blue-100 text-blue-700 hover:bg-blue-200 hover:text-blue-800',
              className,
            )
      }
    >
      {children}
    </button>
  );
}
