import { useCallback, useLayoutEffect, useState, type CSSProperties, type RefObject } from 'react';
import { useResetOn } from '../hooks/useResetOn';
import { placePopup } from './popupPlacement';

export interface PopupPlacementOptions {
  // The popup's width: the anchor's width (at least `minWidth`), or the popup's own.
  width: 'anchor' | 'content';
  minWidth?: number;
  maxHeight?: number;
  align?: 'start' | 'end';
  // The height the content needs (a function that stays the same between renders); by default
  // the popup's scroll height and its borders.
  contentHeight?: (popup: HTMLElement) => number;
}

// Hidden until it is first placed, so that the popup never shows where it does not belong.
const UNPLACED: CSSProperties = { position: 'fixed', top: 0, left: 0, visibility: 'hidden' };

// The fixed position of an open popup beside its anchor (see placePopup), kept as the page
// scrolls, the window is resized or the popup's content changes. Fixed positions are relative to
// the window only outside transformed elements: a popup inside moved rows is drawn in a portal.
export function usePopupPlacement(
  open: boolean,
  anchorRef: RefObject<HTMLElement | null>,
  popupRef: RefObject<HTMLElement | null>,
  options: PopupPlacementOptions,
): CSSProperties {
  const [style, setStyle] = useState<CSSProperties>(UNPLACED);
  const { width, minWidth = 0, maxHeight, align, contentHeight } = options;

  const place = useCallback(() => {
    const anchor = anchorRef.current;
    const popup = popupRef.current;
    if (!anchor || !popup) return;
    const a = anchor.getBoundingClientRect();
    const natural = width === 'anchor' ? Math.max(a.width, minWidth) : Math.max(popup.scrollWidth, minWidth);
    const p = placePopup(
      a,
      { width: window.innerWidth, height: window.innerHeight },
      { contentHeight: (contentHeight ?? scrollHeight)(popup), width: natural, maxHeight, align },
    );
    const next: CSSProperties = {
      position: 'fixed',
      left: p.left,
      width: p.width,
      maxHeight: p.maxHeight,
      ...(p.up ? { bottom: p.bottom } : { top: p.top }),
    };
    setStyle((prev) => (sameStyle(prev, next) ? prev : next));
  }, [anchorRef, popupRef, width, minWidth, maxHeight, align, contentHeight]);

  // Placed before the browser paints, after every render while open: the content may have grown.
  useLayoutEffect(() => {
    if (open) place();
  });
  useResetOn(open, (isOpen) => !isOpen && style !== UNPLACED && setStyle(UNPLACED));

  useLayoutEffect(() => {
    if (!open) return;
    window.addEventListener('resize', place);
    document.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      document.removeEventListener('scroll', place, true);
    };
  }, [open, place]);

  return style;
}

function scrollHeight(popup: HTMLElement): number {
  return popup.scrollHeight + popup.offsetHeight - popup.clientHeight;
}

function sameStyle(a: CSSProperties, b: CSSProperties): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]) as Set<keyof CSSProperties>;
  for (const k of keys) if (a[k] !== b[k]) return false;
  return true;
}
