import { memo, useCallback, useRef, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { RowWithDepth, SidebarRowList } from './sidebarRows';
import { SCROLL_AREA } from './scrollArea';
import { ROW_HEIGHT } from './TreeRow';

// Rows per entry of the virtual list.
const PAGE_ROWS = 16;

export interface PeopleTreeProps {
  rows: SidebarRowList;
  // The search text the rows were narrowed by, marked on the scroll area.
  query: string;
  // Draws one row; the tree draws again only when this or another prop changes.
  renderRow: (row: RowWithDepth) => ReactNode;
}

// The rows of the People tab in view. Every slot of the list has the same height (case notes
// take two), and the list is virtual by pages of slots: the virtual list keeps one entry per
// page, not per row, so a keystroke that changes tens of thousands of rows costs it little, and
// it never looks at rows it does not show. The rows in view are one flat list keyed by their
// node, so a row that stays in view keeps its element when the rows above it change: only its
// offset moves (a transform, which needs no new layout). Each row is laid out on its own (it has
// a fixed height), so new rows do not make the browser lay out the others again; a row with its
// menu open is drawn above the rows below it, which the menu overlaps.
export const PeopleTree = memo(function PeopleTree({ rows, query, renderRow }: PeopleTreeProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const pageCount = Math.ceil(rows.length / PAGE_ROWS);
  const pageHeight = useCallback((i: number) => Math.min(PAGE_ROWS, rows.length - i * PAGE_ROWS) * ROW_HEIGHT, [rows.length]);
  const virtualizer = useVirtualizer({
    count: pageCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: pageHeight,
    overscan: 1,
  });
  const pages = virtualizer.getVirtualItems();
  const slots: ReactNode[] = [];
  if (pages.length > 0) {
    const first = pages[0].index * PAGE_ROWS;
    const end = Math.min((pages[pages.length - 1].index + 1) * PAGE_ROWS, rows.length);
    for (let i = first; i < end; i++) {
      const row = rows.at(i);
      if (!row || row.kind === 'gap') continue;
      slots.push(
        <div
          key={row.key}
          className="[&:has([role=menu])]:z-10"
          style={{
            position: 'absolute',
            top: 0,
            left: 0,
            right: 0,
            height: row.kind === 'case-notes' ? 2 * ROW_HEIGHT : ROW_HEIGHT,
            transform: `translateY(${i * ROW_HEIGHT}px)`,
            contain: 'layout style',
          }}
        >
          {renderRow(row)}
        </div>,
      );
    }
  }
  return (
    <div ref={scrollRef} data-testid="sidebar-scroll" data-query={query} className={SCROLL_AREA}>
      <div role="tree" aria-label="People" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {slots}
      </div>
    </div>
  );
});
