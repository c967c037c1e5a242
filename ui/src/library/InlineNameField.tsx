import type { KeyboardEvent } from 'react';
import { cn } from '../foundation/cn';

export interface InlineNameFieldProps {
  editing: boolean;
  label: string;
  value: string;
  draft: string;
  textClassName: string;
  onChange: (draft: string) => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
}

// A row's name: plain text, or while the row is edited a focused input holding the draft.
export function InlineNameField({
  editing,
  label,
  value,
  draft,
  textClassName,
  onChange,
  onKeyDown,
}: InlineNameFieldProps) {
  if (!editing) return <span className={cn('flex-1', textClassName)}>{value}</span>;
  return (
    <input
      type="text"
      aria-label={label}
      // eslint-disable-next-line jsx-a11y/no-autofocus -- the field appears when the user asks to rename, ready for typing
      autoFocus
      value={draft}
      onChange={(e) => onChange(e.target.value)}
      onKeyDown={onKeyDown}
      className="min-w-0 flex-1 rounded-md border border-slate-300 px-2 py-1 text-sm"
    />
  );
}
