import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { Check, ChevronDown, Search, Star } from 'lucide-react';
import { cn } from '../foundation/cn';
import { usePopupPlacement } from './usePopupPlacement';
import { SEARCH_BOX_FROM, arrangeSelectOptions, filterSelectGroups, type SelectOption } from './selectOptions';
import { useOptionWindow } from './useOptionWindow';
import { isTabKey } from './focusTrap';
import { IconButton } from './IconButton';

export interface SearchableSelectProps {
  options: readonly SelectOption[];
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  className?: string;
  disabled?: boolean;
  // Shows the placeholder again after each choice (for "add …" pickers).
  resetAfterSelect?: boolean;
  // Values marked with a filled star; with `onToggleStar` every option has a star toggle.
  starredValues?: readonly string[];
  onToggleStar?: (value: string) => void;
  // Sort the options (default); off keeps the given order.
  sortOptions?: boolean;
  id?: string;
  ariaLabel?: string;
}

// The height the popup needs: its search box and the whole list, with the borders.
function stackedHeight(popup: HTMLElement): number {
  let h = popup.offsetHeight - popup.clientHeight;
  for (const child of popup.children) h += child.scrollHeight;
  return h;
}

// A button that opens a list of options with group headings and, from six options on, a
// search box over the labels.
export function SearchableSelect({
  options,
  value,
  onChange,
  placeholder = '— Select —',
  className,
  disabled = false,
  resetAfterSelect = false,
  starredValues,
  onToggleStar,
  sortOptions = true,
  id,
  ariaLabel,
}: SearchableSelectProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(-1);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const popupRef = useRef<HTMLDivElement>(null);
  const nameId = useId();

  const withSearch = options.length >= SEARCH_BOX_FROM;
  // Arranged once per list of options; the search keeps the arranged order.
  const arranged = useMemo(() => arrangeSelectOptions(options, sortOptions), [options, sortOptions]);
  const groups = useMemo(() => filterSelectGroups(arranged, withSearch ? query : ''), [arranged, query, withSearch]);
  const flat = useMemo(() => groups.flatMap((g) => g.options.map((o) => ({ o, group: g.group }))), [groups]);
  const drawn = useOptionWindow(listRef, open, groups, flat.length);
  const starred = useMemo(() => new Set(starredValues ?? []), [starredValues]);
  const selected = resetAfterSelect ? undefined : options.find((o) => o.value === value);

  // The popup is placed fixed beside the button, opening upward when there is no room below.
  const popupStyle = usePopupPlacement(open, buttonRef, popupRef, {
    width: 'anchor',
    minWidth: 220,
    maxHeight: 320,
    contentHeight: stackedHeight,
  });

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (rootRef.current && e.target instanceof Node && !rootRef.current.contains(e.target)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    (withSearch ? searchRef.current : listRef.current)?.focus();
    return () => document.removeEventListener('mousedown', onDown);
  }, [open, withSearch]);

  // Opening and each change of the search put the active option on the chosen value.
  useResetOn(open ? query : null, (searching) => {
    if (searching !== null) setActive(flat.findIndex(({ o }) => o.value === value && !o.disabled));
  });

  const close = (refocus: boolean) => {
    setOpen(false);
    setQuery('');
    if (refocus) buttonRef.current?.focus();
  };

  const choose = (o: SelectOption) => {
    if (o.disabled) return;
    onChange(o.value);
    close(true);
  };

  const step = (dir: 1 | -1) => {
    if (flat.length === 0) return;
    let i = active;
    for (let n = 0; n < flat.length; n++) {
      i = (i + dir + flat.length) % flat.length;
      if (!flat[i].o.disabled) break;
    }
    setActive(i);
    drawn.reveal(i);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      step(1);
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      step(-1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const item = flat[active];
      if (item) choose(item.o);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      e.nativeEvent.stopImmediatePropagation();
      close(true);
    } else if (isTabKey(e)) {
      close(false);
    }
  };

  // The button is named by its label followed by the value it shows, so what a user sees on it
  // is part of its name.
  const labelId = `${nameId}-label`;
  const valueId = `${nameId}-value`;

  // Where each group's options start in the flat list the keys move through.
  const groupStarts = groups.map((_, gi) => groups.slice(0, gi).reduce((n, g) => n + g.options.length, 0));
  return (
    <div ref={rootRef} className={cn('relative', className)}>
      {ariaLabel && (
        <span id={labelId} hidden>
          {ariaLabel}
        </span>
      )}
      <button
        ref={buttonRef}
        id={id}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-labelledby={ariaLabel ? `${labelId} ${valueId}` : undefined}
        disabled={disabled}
        onClick={() => (open ? close(false) : setOpen(true))}
        onKeyDown={(e) => {
          if (!open && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
            e.preventDefault();
            setOpen(true);
          }
        }}
        className="flex w-full items-center gap-2 rounded-md border border-slate-300 bg-white px-2.5 py-1.5 text-left text-sm hover:border-slate-400 focus:border-blue-500 focus:outline-none focus:ring-1 focus:ring-blue-500 disabled:cursor-not-allowed disabled:bg-slate-100 disabled:text-slate-400"
      >
        <span id={valueId} className={cn('min-w-0 flex-1 truncate', !selected && 'text-slate-500')}>
          {selected ? selected.label : placeholder}
        </span>
        <ChevronDown className="h-4 w-4 shrink-0 text-slate-400" />
      </button>
      {open && (
        <div
          role="presentation"
          ref={popupRef}
          style={popupStyle}
          className="z-[450] flex flex-col overflow-hidden rounded-md border border-slate-200 bg-white text-sm shadow-lg"
          onKeyDown={onKeyDown}
        >
          {withSearch && (
            <div className="flex items-center gap-1.5 border-b border-slate-100 px-2 py-1.5">
              <Search className="h-3.5 w-3.5 shrink-0 text-slate-400" />
              <input
                ref={searchRef}
                type="text"
                role="searchbox"
                aria-label="Search options"
                placeholder="Search…"
                value={query}
                onChange={(e) => setQuery(e.target.value)}
                className="w-full bg-transparent text-sm focus:outline-none"
              />
            </div>
          )}
          <div
            ref={listRef}
            role="listbox"
            tabIndex={-1}
            onScroll={drawn.onScroll}
            className="min-h-0 flex-1 overflow-auto py-1 focus:outline-none"
          >
            {flat.length === 0 && <div className="px-3 py-1.5 italic text-slate-500">No matches</div>}
            {groups.map((g, gi) => {
              const part = drawn.groups[gi];
              const shown = part ? g.options.slice(part.first, part.last) : g.options;
              const offset = groupStarts[gi] + (part?.first ?? 0);
              return (
                <div key={`g:${gi}:${g.group}`} role="group" aria-label={g.group || undefined}>
                  {g.group && (
                    <div
                      data-group-heading
                      className="px-3 pb-0.5 pt-1.5 text-[11px] font-semibold uppercase tracking-wide text-slate-500"
                    >
                      {g.group}
                    </div>
                  )}
                  {part && part.spaceBefore > 0 && <div aria-hidden style={{ height: part.spaceBefore }} />}
                  {shown.map((o, oi) => {
                    const i = offset + oi;
                    const isStarred = starred.has(o.value);
                    return (
                      // The keys are the search field's: it keeps the focus and points at the active
                      // option, which is therefore neither focusable nor given keys of its own.
                      // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/interactive-supports-focus -- see above
                      <div
                        key={`${g.group}\u0000${o.value}`}
                        role="option"
                        data-index={i}
                        aria-selected={o.value === value}
                        aria-disabled={o.disabled || undefined}
                        onMouseEnter={() => !o.disabled && setActive(i)}
                        onClick={() => choose(o)}
                        className={cn(
                          'flex items-center gap-2 px-3 py-1.5',
                          o.disabled ? 'cursor-not-allowed text-slate-300' : 'cursor-pointer text-slate-700',
                          i === active && !o.disabled && 'bg-blue-50 text-blue-900',
                        )}
                      >
                        <span className="min-w-0 flex-1 truncate">{o.label}</span>
                        {o.value === value && !resetAfterSelect && (
                          <Check className="h-3.5 w-3.5 shrink-0 text-blue-600" />
                        )}
                        {onToggleStar ? (
                          <IconButton
                            variant="plain"
                            tabIndex={-1}
                            label={isStarred ? `Unstar ${o.label}` : `Star ${o.label}`}
                            isActive={isStarred}
                            title={isStarred ? 'Unstar' : 'Star as favourite'}
                            onClick={(e) => {
                              e.stopPropagation();
                              onToggleStar(o.value);
                            }}
                            className="shrink-0 rounded p-0.5 hover:bg-slate-100"
                          >
                            <Star
                              className={cn(
                                'h-3.5 w-3.5',
                                isStarred ? 'fill-amber-400 text-amber-500' : 'text-slate-300',
                              )}
                            />
                          </IconButton>
                        ) : (
                          isStarred && (
                            <Star aria-label="Starred" className="h-3.5 w-3.5 shrink-0 fill-amber-400 text-amber-500" />
                          )
                        )}
                      </div>
                    );
                  })}
                  {part && part.spaceAfter > 0 && <div aria-hidden style={{ height: part.spaceAfter }} />}
                </div>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}
