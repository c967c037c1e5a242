import type { ReactNode } from 'react';

export interface SidebarEmptyStateProps {
  title: string;
  message?: string;
  children?: ReactNode;
}

// The centred notice of an empty list, with optional buttons.
export function SidebarEmptyState({ title, message, children }: SidebarEmptyStateProps) {
  return (
    <div className="px-4 py-8 text-center">
      <p className="text-sm font-medium text-slate-700">{title}</p>
      {message && <p className="mt-1 text-xs text-slate-500">{message}</p>}
      {children && <div className="mt-3 flex justify-center gap-2">{children}</div>}
    </div>
  );
}
