import type { ReactNode } from 'react';

export interface SettingsSectionProps {
  title: string;
  note?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
}

// One titled block of the settings dialog.
export function SettingsSection({ title, note, actions, children }: SettingsSectionProps) {
  return (
    <section className="border-b border-slate-200 py-4 last:border-b-0" aria-label={title}>
      <div className="mb-2 flex items-center gap-2">
        <h3 className="flex-1 text-sm font-semibold text-slate-900">{title}</h3>
        {actions}
      </div>
      {note && <p className="mb-3 text-xs text-slate-600">{note}</p>}
      {children}
    </section>
  );
}
