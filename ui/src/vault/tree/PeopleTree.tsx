import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useAfterStart } from '../../hooks/useAfterStart';
import type { RowWithDepth, SidebarRowList } from './sidebarRows';
import { SCROLL_AREA } from './scrollArea';
import { ROW_HEIGHT } from './TreeRow';
import { leaveTreeOnTab } from './treeTabExit';

// Rows per entry of the virtual list.
const PAGE_ROWS = 16;
// The window's height above and below the list, about (header, sidebar title and search box).
const SIDEBAR_TOP_ESTIMATE = 150;

export interface PeopleTreeProps {
  rows: SidebarRowList;
  // The search text the rows were narrowed by, marked on the scroll area.
  query: string;
  // Draws one row; the tree draws again only when this or another prop changes.
  renderRow: (row: RowWithDepth) => ReactNode;
  // Told, after the rows are drawn, the open persons that rows in view belong to.
  onOpenPersonsShown?: (persons: string[]) => void;
}

// The rows of the People tab in view. Every slot of the list has the same height (case notes
// take two), and the list is virtual by pages of slots: the virtual list keeps one entry per
// page, not per row, so a keystroke that changes tens of thousands of rows costs it little, and
// it never looks at rows it does not show. The rows in view are one flat list keyed by their
// node, so a row that stays in view keeps its element when the rows above it change: only its
// offset moves (a transform, which needs no new layout). Each row is laid out on its own (it has
// a fixed height), so new rows do not make the browser lay out the others again. A row's menu
// opens over the page, outside the list.
export const PeopleTree = memo(function PeopleTree({ rows, query, renderRow, onOpenPersonsShown }: PeopleTreeProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  // The length this render uses: rows counted while drawing can change the list's estimate.
  const length = rows.length;
  const [, setCounted] = useState(0);
  // Until every row is counted the list's length is an estimate; the rest is counted in small
  // slices after the frame, and the list is drawn once more with the exact length. The rows
  // counted so far do not move, so the rows in view and the scroll position stay.
  useEffect(() => {
    if (rows.exact !== false && rows.length === length) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      if (!rows.refine || rows.refine(4)) setCounted((c) => c + 1);
      else timer = setTimeout(step, 8);
    };
    // The first slice runs once the frame showing the new rows has been drawn; the slices leave
    // time between them for the page to draw and to take the next key.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(step, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [rows, length]);
  // The rows stay where they are on the screen when what stands above the list in the sidebar
  // changes its height (the reports in progress arriving seconds into a start, the memory
  // updates, a notice): the list's top moves by as much, and its scroll position follows before
  // the frame is drawn, so the rows under the pointer do not move. (The list's height changes
  // with it, which is what tells.) A move of the whole sidebar leaves the scroll position alone.
  useLayoutEffect(() => {
    const el = scrollRef.current;
    const box = el?.parentElement;
    if (!el || !box || typeof ResizeObserver === 'undefined') return;
    const offset = () => el.getBoundingClientRect().top - box.getBoundingClientRect().top;
    let top = offset();
    const observer = new ResizeObserver(() => {
      const now = offset();
      const moved = now - top;
      top = now;
      if (moved !== 0) el.scrollTop += moved;
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const pageCount = Math.ceil(length / PAGE_ROWS);
  // Until the start is over only the pages in view are drawn, as the first frame waits for every
  // row drawn; then a page past them as well, so that a scroll finds its rows drawn.
  const started = useAfterStart();
  const pageHeight = useCallback((i: number) => Math.min(PAGE_ROWS, length - i * PAGE_ROWS) * ROW_HEIGHT, [length]);
  const virtualizer = useVirtualizer({
    count: pageCount,
    getScrollElement: () => scrollRef.current,
    estimateSize: pageHeight,
    overscan: started ? 1 : 0,
    // The list's height before it is measured: the window's less the header and the sidebar's
    // top (about), so the first render already draws the rows in view and the first frame has
    // them, rather than an empty list and a second render once the list is measured.
    initialRect: { width: 0, height: Math.max(0, window.innerHeight - SIDEBAR_TOP_ESTIMATE) },
  });
  const pages = virtualizer.getVirtualItems();
  const slots: ReactNode[] = [];
  const openPersons: string[] = [];
  if (pages.length > 0) {
    const first = pages[0].index * PAGE_ROWS;
    const end = Math.min((pages[pages.length - 1].index + 1) * PAGE_ROWS, length);
    for (let i = first; i < end; i++) {
      const row = rows.at(i);
      if (!row || row.kind === 'gap') continue;
      if (row.kind !== 'private-header' && (row.kind !== 'person' || row.expanded)) {
        if (openPersons[openPersons.length - 1] !== row.person) openPersons.push(row.person);
      }
      slots.push(
        <div
          key={row.key}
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
  const shownKey = openPersons.join('\u0000');
  useEffect(() => {
    if (shownKey) onOpenPersonsShown?.(shownKey.split('\u0000'));
  }, [shownKey, onOpenPersonsShown]);
  return (
    <div
      ref={scrollRef}
      role="presentation"
      data-testid="sidebar-scroll"
      data-query={query}
      className={SCROLL_AREA}
      onKeyDown={(e) => leaveTreeOnTab(e.nativeEvent, e.currentTarget)}
    >
      <div role="tree" aria-label="People" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {slots}
      </div>
    </div>
  );
});
