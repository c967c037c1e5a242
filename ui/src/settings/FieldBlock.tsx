import type { ReactNode } from 'react';

export interface FieldBlockProps {
  label: string;
  note?: ReactNode;
  children?: ReactNode;
}

// A labelled field of a settings form, with an optional note under the label.
export function FieldBlock({ label, note, children }: FieldBlockProps) {
  return (
    <div className="flex flex-col gap-1 text-xs">
      <span className="font-medium text-slate-700">{label}</span>
      {note && <span className="text-slate-500">{note}</span>}
      {children}
    </div>
  );
}
