import type { ReactNode } from 'react';

export interface PersonSectionProps {
  title: string;
  intro?: string;
  children: ReactNode;
}

// A titled section of the person editor.
export function PersonSection({ title, intro, children }: PersonSectionProps) {
  return (
    <section className="space-y-2">
      <h3 className="border-b border-slate-200 pb-0.5 text-sm font-semibold text-slate-800">{title}</h3>
      {intro && <p className="text-xs text-slate-500">{intro}</p>}
      {children}
    </section>
  );
}
