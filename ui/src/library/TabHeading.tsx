import type { ReactNode } from 'react';

export interface TabHeadingProps {
  title: string;
  className?: string;
  // The explanation under the title.
  children: ReactNode;
}

// A library tab's title with its one-paragraph explanation.
export function TabHeading({ title, className, children }: TabHeadingProps) {
  return (
    <div className={className}>
      <h3 className="text-sm font-semibold text-slate-900">{title}</h3>
      <p className="text-xs text-slate-600">{children}</p>
    </div>
  );
}
