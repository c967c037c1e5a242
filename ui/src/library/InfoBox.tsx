import type { ReactNode } from 'react';

export interface InfoBoxProps {
  title: string;
  children?: ReactNode;
}

// A tinted box of explanations under a tab's content.
export function InfoBox({ title, children }: InfoBoxProps) {
  return (
    <div className="rounded-md border border-blue-100 bg-blue-50/60 p-3 text-xs text-slate-700">
      <h4 className="mb-1 font-semibold text-slate-900">{title}</h4>
      {children}
    </div>
  );
}
