import type { ReactNode } from 'react';
import { cn } from '../../foundation/cn';

export interface BadgeProps {
  children: ReactNode;
  title?: string;
  tone?: 'slate' | 'blue' | 'amber' | 'red';
  className?: string;
}

const tones = {
  slate: 'bg-slate-100 text-slate-600',
  blue: 'bg-blue-100 text-blue-700',
  amber: 'bg-amber-100 text-amber-800',
  red: 'bg-red-100 text-red-700',
};

// A small rounded label beside a tree row's name; it gives up its room before the name does.
const BASE = 'min-w-0 max-w-[8rem] shrink truncate rounded px-1 text-[10px] leading-4';

export function Badge({ children, title, tone = 'slate', className }: BadgeProps) {
  return (
    <span title={title} className={className ? cn(BASE, tones[tone], className) : `${BASE} ${tones[tone]}`}>
      {children}
    </span>
  );
}
