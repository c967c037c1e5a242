import { useLayoutEffect, useState, type RefObject } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import type { SelectGroup } from './selectOptions';

// From this many options on, a list draws only the options in and near its view (a vault's
// 10,000 persons drawn at once keep the window still for seconds); shorter lists are drawn whole.
const WINDOWED_FROM = 150;
// Drawn beyond the view on each side, so that a scroll finds its options drawn.
const OVERSCAN_PX = 320;
// The sizes before the list is laid out (and where it never is): an option and a heading.
const OPTION_PX = 32;
const HEADING_PX = 28;
const VIEW_PX = 320;

// The options of one group that are drawn, and the space left for those that are not.
export interface GroupWindow {
  first: number;
  last: number;
  spaceBefore: number;
  spaceAfter: number;
}

export interface OptionWindow {
  // Per group, in the order of the groups; null while the list is drawn whole.
  groups: (GroupWindow | null)[];
  // Scrolls the list so that the option at this flat index is in view, drawn or not.
  reveal: (index: number) => void;
  onScroll: () => void;
}

// The drawn part of a long option list in the scrolling element `list`: every option is as high
// as the first one drawn and every heading as the first heading (both measured once drawn), so
// the place of any option follows from its index. The options stay in the flow of their groups
// (each a group with its heading, between spaces for the options not drawn), which the list
// virtualizer of the tree, placing every row on its own, would not keep.
export function useOptionWindow(
  list: RefObject<HTMLElement | null>,
  open: boolean,
  groups: readonly SelectGroup[],
  optionCount: number,
): OptionWindow {
  const windowed = optionCount >= WINDOWED_FROM;
  const [top, setTop] = useState(0);
  const [sizes, setSizes] = useState<Sizes>({ option: OPTION_PX, heading: HEADING_PX, view: VIEW_PX, pad: 0 });

  // Measured when the open list is first laid out and whenever its size changes.
  useLayoutEffect(() => {
    const el = list.current;
    if (!windowed || !open || !el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setSizes((s) => measuredSizes(el, s)));
    observer.observe(el);
    return () => observer.disconnect();
  }, [list, windowed, open]);

  // A list opened again, or with new options, starts at its top.
  useResetOn([groups, open], () => setTop(0));
  useLayoutEffect(() => {
    if (windowed && open) list.current?.scrollTo?.({ top: 0 });
  }, [groups, windowed, open, list]);

  const onScroll = () => {
    if (windowed && list.current) setTop(list.current.scrollTop);
  };

  // Where each group's options begin, from the list's top.
  const starts: number[] = [];
  let y = sizes.pad;
  for (const g of groups) {
    if (g.group) y += sizes.heading;
    starts.push(y);
    y += g.options.length * sizes.option;
  }

  const from = top - OVERSCAN_PX;
  const to = top + sizes.view + OVERSCAN_PX;
  const windows = groups.map((g, gi): GroupWindow | null => {
    if (!windowed) return null;
    const n = g.options.length;
    const first = Math.min(n, Math.max(0, Math.floor((from - starts[gi]) / sizes.option)));
    const last = Math.min(n, Math.max(first, Math.ceil((to - starts[gi]) / sizes.option)));
    return { first, last, spaceBefore: first * sizes.option, spaceAfter: (n - last) * sizes.option };
  });

  const reveal = (index: number) => {
    const el = list.current;
    if (!el) return;
    if (!windowed) {
      el.querySelector(`[data-index="${index}"]`)?.scrollIntoView?.({ block: 'nearest' });
      return;
    }
    let rest = index;
    let gi = 0;
    while (gi < groups.length - 1 && rest >= groups[gi].options.length) rest -= groups[gi++].options.length;
    const at = (starts[gi] ?? 0) + rest * sizes.option;
    const view = el.clientHeight || sizes.view;
    let next = el.scrollTop;
    if (at < next) next = at;
    else if (at + sizes.option > next + view) next = at + sizes.option - view;
    el.scrollTo?.({ top: next });
    setTop(next);
  };

  return { groups: windows, reveal, onScroll };
}

type Sizes = { option: number; heading: number; view: number; pad: number };

// The list's sizes as drawn; the ones not drawn (no heading, say) stay as they were.
function measuredSizes(el: HTMLElement, s: Sizes): Sizes {
  const next = {
    option: el.querySelector<HTMLElement>('[role="option"]')?.offsetHeight || s.option,
    heading: el.querySelector<HTMLElement>('[data-group-heading]')?.offsetHeight || s.heading,
    view: el.clientHeight || s.view,
    pad: Number.parseFloat(getComputedStyle(el).paddingTop) || 0,
  };
  return next.option === s.option && next.heading === s.heading && next.view === s.view && next.pad === s.pad
    ? s
    : next;
}
