import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { AlertCircle, CheckCircle2, Loader2, RotateCcw, Square, Trash2 } from 'lucide-react';
import { cn } from '../../foundation/cn';
import { reportFileLabel } from '../labels';
import { errorText } from '../../foundation/errors';
import {
  arbodienstChoices,
  companyChoices,
  formatRemaining,
  inProgressKey,
  passesFilter,
  personNameWithoutBirthDate,
  reportDeadline,
  type DeadlineFilter,
  type InProgressItem,
  type RemainingTone,
} from './inProgressDeadline';
import { useRovingList } from './useRovingList';
import { IconButton } from '../../components/IconButton';

export interface InProgressJobsListProps {
  items: InProgressItem[];
  onOpen: (item: InProgressItem) => void;
  onRetry: (item: InProgressItem) => void;
  onStop: (item: InProgressItem) => void;
  onDelete: (item: InProgressItem) => void;
  // Deadlines are shown only when sick-leave tracking is part of the edition.
  showDeadlines: boolean;
}

const toneClass: Record<RemainingTone, string> = {
  overdue: 'text-red-600',
  soon: 'text-amber-700',
  ok: 'text-emerald-700',
};

// The height of an entry before it is measured: name, file and one more line.
const ESTIMATED_ITEM_HEIGHT = 64;

// The filters stand two to a line (a last one alone takes the whole line): at the sidebar's width
// three side by side cut their first choices ("All arboservices") short.
const selectClass = 'w-full min-w-0 rounded border border-slate-300 bg-white px-1 py-0.5 text-xs';

// The box of reports being generated, failed or waiting for review, with their deadlines.
export const InProgressJobsList = memo(function InProgressJobsList({
  items,
  onOpen,
  onRetry,
  onStop,
  onDelete,
  showDeadlines,
}: InProgressJobsListProps) {
  const [now, setNow] = useState(() => Date.now());
  const [arbodienst, setArbodienst] = useState('');
  const [company, setCompany] = useState('');
  const [deadline, setDeadline] = useState<DeadlineFilter>('all');

  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(t);
  }, []);

  const rows = useMemo(
    () =>
      items.map((item) => ({
        item,
        ...(showDeadlines ? reportDeadline(item, now) : { deadline: null, remaining: null }),
      })),
    [items, now, showDeadlines],
  );
  const arbos = useMemo(() => arbodienstChoices(items), [items]);
  const companies = useMemo(() => companyChoices(items, arbodienst), [items, arbodienst]);
  const offerDeadline = showDeadlines && rows.some((r) => r.deadline !== null);
  const filtering = arbodienst !== '' || company !== '' || deadline !== 'all';
  const shown = rows.filter((r) => passesFilter(r.item, { arbodienst, company, deadline }, r.remaining));
  const showFilterRow = arbos.length > 0 || companies.length > 1 || offerDeadline;

  // A large vault can hold many reports in progress: only the entries in view are drawn, each
  // measured once it is.
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_ITEM_HEIGHT,
    getItemKey: (i) => inProgressKey(shown[i].item),
    overscan: 4,
  });
  const slots = virtualizer.getVirtualItems();
  // The list is one Tab stop; the arrow keys move between its entries and their buttons.
  const roving = useRovingList(
    scrollRef,
    shown.map((r) => inProgressKey(r.item)),
    slots.map((s) => s.index),
    (i) => virtualizer.scrollToIndex(i),
  );

  return (
    <section className="flex min-h-0 flex-col border-b border-slate-200 bg-slate-50 px-2 py-2" aria-label="In progress">
      <h3 className="mb-1 shrink-0 text-xs font-semibold uppercase tracking-wide text-slate-600">
        {filtering ? `In progress · ${shown.length}/${items.length}` : `In progress · ${items.length}`}
      </h3>
      {showFilterRow && (
        <div className="mb-1 grid shrink-0 grid-cols-2 gap-1 [&>:last-child:nth-child(odd)]:col-span-2">
          {arbos.length > 0 && (
            <select
              className={selectClass}
              title="Filter by arboservice"
              value={arbodienst}
              onChange={(e) => {
                setArbodienst(e.target.value);
                setCompany('');
              }}
            >
              <option value="">All arboservices</option>
              {arbos.map((a) => (
                <option key={a} value={a}>
                  {a}
                </option>
              ))}
            </select>
          )}
          {companies.length > 0 && (
            <select
              className={selectClass}
              title="Filter by company"
              value={company}
              onChange={(e) => setCompany(e.target.value)}
            >
              <option value="">All companies</option>
              {companies.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          )}
          {offerDeadline && (
            <select
              className={selectClass}
              title="Filter by deadline"
              value={deadline}
              onChange={(e) => setDeadline(e.target.value as DeadlineFilter)}
            >
              <option value="all">Any deadline</option>
              <option value="overdue">Overdue</option>
              <option value="24">Due ≤ 24h</option>
              <option value="48">Due ≤ 48h</option>
            </select>
          )}
        </div>
      )}
      <div
        ref={scrollRef}
        role="presentation"
        onKeyDown={roving.onKeyDown}
        onFocus={roving.onFocus}
        data-testid="in-progress-scroll"
        className="min-h-0 overflow-auto"
      >
        <ul style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {slots.map((slot) => {
            const { item, deadline: due, remaining } = shown[slot.index];
            const generating = item.status === 'generating';
            const failed = item.status === 'failed';
            const title = failed
              ? `Failed: ${item.error ? errorText(item.error) : 'unknown error'}`
              : generating
                ? "AI is generating this report — open it once it's ready."
                : 'AI draft ready — click to review and release.';
            const left = remaining !== null ? formatRemaining(remaining) : null;
            // The entry's buttons that take the focus, in order: open (not while generating),
            // retry, remove, stop.
            const stops = [
              !generating && 'open',
              failed && item.can_retry && 'retry',
              failed && 'remove',
              generating && 'stop',
            ].filter((b): b is string => b !== false);
            const tabIndex = (b: string) => roving.tabIndexOf(slot.index, stops.indexOf(b), stops.length);
            return (
              <li
                key={slot.key}
                data-index={slot.index}
                ref={virtualizer.measureElement}
                style={{ position: 'absolute', top: 0, left: 0, right: 0, transform: `translateY(${slot.start}px)` }}
                className="pb-1"
              >
                <div className="flex items-start gap-1 rounded bg-white px-1.5 py-1 text-xs shadow-sm">
                  <span className="mt-0.5 shrink-0" aria-label={item.status}>
                    {generating ? (
                      <Loader2 className="h-3.5 w-3.5 animate-spin text-blue-600" />
                    ) : failed ? (
                      <AlertCircle className="h-3.5 w-3.5 text-red-600" />
                    ) : (
                      <CheckCircle2 className="h-3.5 w-3.5 text-emerald-600" />
                    )}
                  </span>
                  <button
                    type="button"
                    title={title}
                    disabled={generating}
                    tabIndex={tabIndex('open')}
                    onClick={() => onOpen(item)}
                    className="min-w-0 flex-1 text-left disabled:cursor-default"
                  >
                    <div className="truncate font-medium text-slate-800">
                      {personNameWithoutBirthDate(item.patient)}
                      {item.company ? ` · ${item.company}` : ''}
                    </div>
                    {item.arbodienst && <div className="truncate text-slate-500">{item.arbodienst}</div>}
                    <div className="truncate text-slate-600">
                      {reportFileLabel(item.filename)} · {item.episode}
                    </div>
                    {left && due !== null && (
                      <div
                        className={cn('font-medium', toneClass[left.tone])}
                        data-tone={left.tone}
                        title={`Due ${new Date(due).toLocaleString()}`}
                      >
                        {left.text}
                      </div>
                    )}
                    {failed && item.error && <div className="break-words text-red-600">{errorText(item.error)}</div>}
                  </button>
                  {failed && item.can_retry && (
                    <IconButton
                      variant="plain"
                      title="Retry generation"
                      tabIndex={tabIndex('retry')}
                      onClick={() => onRetry(item)}
                      className="rounded p-0.5 hover:bg-slate-100"
                    >
                      <RotateCcw className="h-3.5 w-3.5" />
                    </IconButton>
                  )}
                  {failed && (
                    <IconButton
                      variant="plain"
                      title="Remove from In Progress (deletes the stub file)"
                      tabIndex={tabIndex('remove')}
                      onClick={() => onDelete(item)}
                      className="rounded p-0.5 hover:bg-slate-100"
                    >
                      <Trash2 className="h-3.5 w-3.5" />
                    </IconButton>
                  )}
                  {generating && (
                    <IconButton
                      variant="plain"
                      title="Force stop — drops the result if the LLM call eventually returns"
                      tabIndex={tabIndex('stop')}
                      onClick={() => onStop(item)}
                      className="rounded p-0.5 hover:bg-slate-100"
                    >
                      <Square className="h-3.5 w-3.5" />
                    </IconButton>
                  )}
                </div>
              </li>
            );
          })}
        </ul>
      </div>
    </section>
  );
});
