import { useRef } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { cn } from '../foundation/cn';
import type { OutlineHeading } from './headingOutline';

export interface MarkdownOutlineProps {
  headings: readonly OutlineHeading[];
  onSelect: (heading: OutlineHeading) => void;
  className?: string;
}

const ROW_HEIGHT = 22;

// The list of a text's headings, indented by level. Only the rows in view are rendered, so a
// long document with thousands of headings opens and edits without delay.
export function MarkdownOutline({ headings, onSelect, className }: MarkdownOutlineProps) {
  const top = headings.reduce((m, h) => Math.min(m, h.level), 6);
  const scrollRef = useRef<HTMLDivElement>(null);
  // The virtualizer's functions are read afresh in every render of this (unmemoised) list.
  // eslint-disable-next-line react-hooks/incompatible-library -- see above
  const rows = useVirtualizer({
    count: headings.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 12,
    // Without a measured viewport (before layout), a first screenful is shown.
    initialRect: { width: 192, height: 600 },
  });
  return (
    <nav
      aria-label="Outline"
      className={cn('flex w-48 shrink-0 flex-col border-l border-slate-200 text-xs', className)}
    >
      <div className="px-3 pb-1 pt-2 text-[11px] font-semibold uppercase tracking-wide text-slate-600">Outline</div>
      <div ref={scrollRef} className="min-h-0 flex-1 overflow-auto pb-2">
        <ul style={{ height: rows.getTotalSize(), position: 'relative' }}>
          {rows.getVirtualItems().map((row) => {
            const h = headings[row.index];
            return (
              <li
                key={row.key}
                style={{
                  position: 'absolute',
                  top: 0,
                  left: 0,
                  right: 0,
                  height: ROW_HEIGHT,
                  transform: `translateY(${row.start}px)`,
                }}
              >
                <button
                  type="button"
                  onClick={() => onSelect(h)}
                  title={h.text}
                  style={{ paddingLeft: `${12 + (h.level - top) * 10}px` }}
                  className={cn(
                    'block h-full w-full truncate pr-2 text-left text-slate-600 hover:bg-slate-100 hover:text-slate-900',
                    h.level === top && 'font-medium text-slate-800',
                  )}
                >
                  {h.text}
                </button>
              </li>
            );
          })}
        </ul>
      </div>
    </nav>
  );
}
