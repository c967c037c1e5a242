import type { ReactNode } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { cn } from '../foundation/cn';

export const ROW_HEIGHT = 28;

export interface TreeRowProps {
  depth: number;
  label: ReactNode;
  icon?: ReactNode;
  // Shown only for rows that can open; true or false draws the arrow.
  expanded?: boolean;
  badge?: ReactNode;
  actions?: ReactNode;
  highlighted?: boolean;
  dimmed?: boolean;
  title?: string;
  onClick?: () => void;
  testId?: string;
}

// One line of the vault tree: arrow, icon, label, badges and the hover actions.
export function TreeRow({ depth, label, icon, expanded, badge, actions, highlighted, dimmed, title, onClick, testId }: TreeRowProps) {
  return (
    <div
      role="treeitem"
      aria-expanded={expanded}
      aria-selected={highlighted ?? false}
      data-testid={testId}
      title={title}
      tabIndex={0}
      onClick={onClick}
      onKeyDown={(e) => {
        if ((e.key === 'Enter' || e.key === ' ') && e.target === e.currentTarget) {
          e.preventDefault();
          onClick?.();
        }
      }}
      style={{ paddingLeft: 6 + depth * 14, height: ROW_HEIGHT }}
      className={cn(
        'group flex cursor-pointer select-none items-center gap-1 pr-1 text-sm text-slate-700 hover:bg-slate-100 focus:outline-none focus-visible:bg-slate-100',
        highlighted && 'bg-blue-50 font-medium text-blue-800',
        dimmed && 'text-slate-400',
      )}
    >
      <span className="w-3.5 shrink-0 text-slate-400">
        {expanded === true ? <ChevronDown className="h-3.5 w-3.5" /> : expanded === false ? <ChevronRight className="h-3.5 w-3.5" /> : null}
      </span>
      {icon && <span className="shrink-0">{icon}</span>}
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {badge}
      {actions && (
        <span className="flex shrink-0 items-center gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100" onClick={(e) => e.stopPropagation()}>
          {actions}
        </span>
      )}
    </div>
  );
}
