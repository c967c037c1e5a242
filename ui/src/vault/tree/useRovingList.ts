import { useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type RefObject } from 'react';

// One Tab stop for a list of entries that each hold a few buttons, drawn in part (a virtual
// list): the arrow keys move inside it. Up and Down (Home and End) go to the entry above or below
// (the first and last), keeping the button's place in the entry; Left and Right go to the
// entry's button before or after. The button that last had the focus is the list's Tab stop while
// its entry is drawn, else the first button of the first entry drawn. An entry is an `li` marked
// with its place in the whole list (data-index); its buttons that are not disabled are its stops.

interface Spot {
  key: string;
  column: number;
}

export interface RovingList {
  // The tabIndex of the `column`th enabled button of the entry at `index`, which has `columns`.
  tabIndexOf: (index: number, column: number, columns: number) => 0 | -1;
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  onFocus: (e: FocusEvent<HTMLElement>) => void;
}

function entryOf(target: EventTarget | null): HTMLLIElement | null {
  return target instanceof Element ? target.closest<HTMLLIElement>('li[data-index]') : null;
}

function stopsOf(entry: Element): HTMLButtonElement[] {
  return [...entry.querySelectorAll<HTMLButtonElement>('button:not(:disabled)')];
}

// Focuses the button at `column` (or the entry's last) of the drawn entry at `index`.
function focusStop(list: HTMLElement | null, index: number, column: number): boolean {
  const entry = list?.querySelector(`li[data-index="${index}"]`);
  if (!entry) return false;
  const stops = stopsOf(entry);
  const stop = stops[Math.min(column, stops.length - 1)];
  if (!stop) return false;
  stop.focus();
  stop.scrollIntoView?.({ block: 'nearest' });
  return true;
}

// `list` holds the entries (their events reach it); `keys` name the entries of the whole list in
// order; `drawn` are the places of those drawn; `scrollToIndex` brings an entry that is not drawn
// into view, so that it is.
export function useRovingList(
  list: RefObject<HTMLElement | null>,
  keys: readonly string[],
  drawn: readonly number[],
  scrollToIndex: (index: number) => void,
): RovingList {
  const [spot, setSpot] = useState<Spot | null>(null);
  // The entry to focus once it is drawn, after a key moved to one out of view.
  const pending = useRef<{ index: number; column: number } | null>(null);

  useLayoutEffect(() => {
    const p = pending.current;
    if (p && focusStop(list.current, p.index, p.column)) pending.current = null;
  });

  const at = spot ? keys.indexOf(spot.key) : -1;
  const tabRow = at >= 0 && drawn.includes(at) ? at : (drawn[0] ?? -1);
  const tabColumn = spot && tabRow === at ? spot.column : 0;

  const tabIndexOf = (index: number, column: number, columns: number): 0 | -1 =>
    index === tabRow && column === Math.min(tabColumn, columns - 1) ? 0 : -1;

  const onFocus = (e: FocusEvent<HTMLElement>) => {
    const entry = entryOf(e.target);
    if (!entry) return;
    const index = Number(entry.dataset.index);
    const column = stopsOf(entry).indexOf(e.target as HTMLButtonElement);
    const key = keys[index];
    if (key !== undefined && column >= 0 && (spot?.key !== key || spot.column !== column)) setSpot({ key, column });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const entry = entryOf(e.target);
    if (!entry) return;
    const index = Number(entry.dataset.index);
    const stops = stopsOf(entry);
    const column = Math.max(0, stops.indexOf(e.target as HTMLButtonElement));
    const last = keys.length - 1;
    let to: { index: number; column: number } | null = null;
    if (e.key === 'ArrowDown') to = { index: Math.min(index + 1, last), column };
    else if (e.key === 'ArrowUp') to = { index: Math.max(index - 1, 0), column };
    else if (e.key === 'Home') to = { index: 0, column };
    else if (e.key === 'End') to = { index: last, column };
    else if (e.key === 'ArrowRight') to = { index, column: Math.min(column + 1, stops.length - 1) };
    else if (e.key === 'ArrowLeft') to = { index, column: Math.max(column - 1, 0) };
    if (!to) return;
    e.preventDefault();
    if (focusStop(list.current, to.index, to.column)) return;
    pending.current = to;
    scrollToIndex(to.index);
  };

  return { tabIndexOf, onKeyDown, onFocus };
}
