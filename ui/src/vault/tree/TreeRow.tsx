import type { ReactNode } from 'react';
import { rowIcon } from './rowIcon';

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

// The row's classes are joined here, not merged: exactly one text colour is ever given.
const BASE =
  'group flex cursor-pointer select-none items-center gap-1 pr-1 text-sm hover:bg-slate-100 focus:outline-none focus-visible:bg-slate-100';
const PLAIN = `${BASE} text-slate-700`;
const HIGHLIGHTED = `${BASE} bg-blue-50 font-medium text-blue-800`;
const DIMMED = `${BASE} text-slate-400`;
const DIMMED_HIGHLIGHTED = `${BASE} bg-blue-50 font-medium text-slate-400`;

const OPEN = rowIcon('chevron-down', 'slate-400');
const CLOSED = rowIcon('chevron-right', 'slate-400');
const NO_ARROW = <span className="w-3.5 shrink-0" />;

// One line of the vault tree: arrow, icon, label, badges and the hover actions. It is kept to a
// few plain elements, as tens of rows come and go at every keystroke in the search box.
export function TreeRow({
  depth,
  label,
  icon,
  expanded,
  badge,
  actions,
  highlighted,
  dimmed,
  title,
  onClick,
  testId,
}: TreeRowProps) {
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
      className={dimmed ? (highlighted ? DIMMED_HIGHLIGHTED : DIMMED) : highlighted ? HIGHLIGHTED : PLAIN}
    >
      {expanded === true ? OPEN : expanded === false ? CLOSED : NO_ARROW}
      {icon}
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {badge}
      {actions && (
        <span
          role="presentation"
          className="flex shrink-0 items-center gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100"
          onClick={(e) => e.stopPropagation()}
        >
          {actions}
        </span>
      )}
    </div>
  );
}
