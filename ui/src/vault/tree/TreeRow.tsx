import type { KeyboardEvent, ReactNode } from 'react';
import { rowIcon } from './rowIcon';
import { moveTreeFocus, type TreeStep } from './treeNavigation';

export const ROW_HEIGHT = 28;

export interface TreeRowProps {
  depth: number;
  label: ReactNode;
  icon?: ReactNode;
  // Shown only for rows that can open; true or false draws the arrow.
  expanded?: boolean;
  badge?: ReactNode;
  // The width in pixels the label leaves to the badges (default none: the badges get only what
  // the label leaves of the row).
  badgeMinWidth?: number;
  actions?: ReactNode;
  highlighted?: boolean;
  dimmed?: boolean;
  // Shown on hover (by default a text label itself): the row's whole text, as the label may be
  // cut short by the row's width.
  title?: string;
  onClick?: () => void;
  testId?: string;
}

// The row's classes are joined here, not merged: exactly one text colour is ever given. A row
// focused from the keyboard is outlined (inside its box, over the hover actions' background).
const BASE =
  'group relative flex cursor-pointer select-none items-center gap-1 pr-1 text-sm hover:bg-slate-100 focus:outline-none focus-within:bg-slate-100 focus-visible:outline focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-blue-600';
const PLAIN = `${BASE} text-slate-700`;
const HIGHLIGHTED = `${BASE} bg-blue-50 font-medium text-blue-800`;
const DIMMED = `${BASE} text-slate-500`;
const DIMMED_HIGHLIGHTED = `${BASE} bg-blue-50 font-medium text-slate-600`;

const OPEN = rowIcon('chevron-down', 'slate-400');
const CLOSED = rowIcon('chevron-right', 'slate-400');
const NO_ARROW = <span className="w-3.5 shrink-0" />;

const STEPS: Record<string, TreeStep> = { ArrowDown: 'next', ArrowUp: 'previous', Home: 'first', End: 'last' };

// One line of the vault tree: arrow, icon, label, badges and the hover actions. It is kept to a
// few plain elements, as tens of rows come and go at every keystroke in the search box. The
// label keeps its whole room (up to the row's width beside the arrow and icon) and the badges
// beside it take what is left, shrinking first; a row whose badge must stay readable has the
// label leave it `badgeMinWidth`. The hover
// actions are drawn over the row's right end, on the row's own background, and take no room
// from the label; they stand clear of the row's edges, where its focus outline is drawn.
// Keys on a focused row: Up and Down move to the row above or below (Home and End to the first
// and last), Right opens a closed row or moves into an open one, Left closes an open row or
// moves to the row it belongs to, Enter or Space does what a click does.
export function TreeRow({
  depth,
  label,
  icon,
  expanded,
  badge,
  badgeMinWidth,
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
      title={title ?? (typeof label === 'string' ? label : undefined)}
      tabIndex={0}
      onClick={onClick}
      aria-level={depth + 1}
      onKeyDown={(e: KeyboardEvent<HTMLDivElement>) => {
        if (e.target !== e.currentTarget || e.altKey || e.ctrlKey || e.metaKey) return;
        const row = e.currentTarget;
        const step = STEPS[e.key];
        if (step) moveTreeFocus(row, step);
        else if (e.key === 'Enter' || e.key === ' ') onClick?.();
        else if (e.key === 'ArrowRight') {
          if (expanded === false) onClick?.();
          else if (expanded === true) moveTreeFocus(row, 'child');
        } else if (e.key === 'ArrowLeft') {
          if (expanded === true) onClick?.();
          else moveTreeFocus(row, 'parent');
        } else return;
        e.preventDefault();
      }}
      style={{ paddingLeft: 6 + depth * 14, height: ROW_HEIGHT }}
      className={dimmed ? (highlighted ? DIMMED_HIGHLIGHTED : DIMMED) : highlighted ? HIGHLIGHTED : PLAIN}
    >
      {expanded === true ? OPEN : expanded === false ? CLOSED : NO_ARROW}
      {icon}
      <span
        className="max-w-[calc(100%-3rem)] shrink-0 truncate"
        style={badgeMinWidth ? { maxWidth: `calc(100% - 3rem - ${badgeMinWidth}px)` } : undefined}
      >
        {label}
      </span>
      {badge && <span className="flex min-w-0 shrink-[1000] items-center gap-1 overflow-hidden">{badge}</span>}
      {actions && (
        <span
          role="presentation"
          className="absolute inset-y-[2px] right-[2px] flex items-center gap-0.5 bg-inherit pl-1 pr-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100"
          onClick={(e) => e.stopPropagation()}
        >
          {actions}
        </span>
      )}
    </div>
  );
}
