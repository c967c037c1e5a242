import type { ReactNode } from 'react';
import { cn } from '../foundation/cn';

export interface IconButtonProps {
  onClick?: () => void;
  isActive?: boolean;
  title: string;
  className?: string;
  disabled?: boolean;
  children: ReactNode;
}

// A square button holding one icon; its title is both the tooltip and the accessible name.
export function IconButton({
  onClick,
  isActive = false,
  title,
  className,
  disabled = false,
  children,
}: IconButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={isActive}
      disabled={disabled}
      onClick={onClick}
      className={cn(
        'inline-flex h-8 w-8 items-center justify-center rounded-md text-slate-600 transition-colors',
        'hover:bg-slate-100 hover:text-slate-900 focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500',
        'disabled:cursor-not-allowed disabled:opacity-50',
        isActive && 'bg-blue-100 text-blue-700 hover:bg-blue-200 hover:text-blue-800',
        className,
      )}
    >
      {children}
    </button>
  );
}
