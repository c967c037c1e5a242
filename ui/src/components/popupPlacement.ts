// Where a popup (a menu or a list of options) opens beside the element it belongs to, so that it
// stays inside the window: under the anchor when it fits there, else above it when there is more
// room above, and never taller than the room on the chosen side (the popup scrolls the rest).
// Horizontally it starts at the anchor's left edge, or ends at its right edge, and is moved in
// so that it never runs past either side of the window.

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface PopupRequest {
  // The height the popup's content needs.
  contentHeight: number;
  // The popup's width.
  width: number;
  // The tallest the popup may be, whatever the room.
  maxHeight?: number;
  // Align the popup's left edge with the anchor's ('start') or its right edges ('end').
  align?: 'start' | 'end';
}

export interface PopupPlace {
  left: number;
  width: number;
  // One of top (opens downward) and bottom (opens upward), in window coordinates.
  top?: number;
  bottom?: number;
  maxHeight: number;
  up: boolean;
}

// The space between the anchor and the popup, and the least distance to the window's edges.
export const POPUP_GAP = 4;
export const WINDOW_MARGIN = 8;

export function placePopup(anchor: AnchorBox, view: { width: number; height: number }, req: PopupRequest): PopupPlace {
  const cap = req.maxHeight ?? Number.POSITIVE_INFINITY;
  const need = Math.min(req.contentHeight, cap);
  const below = Math.max(0, view.height - anchor.bottom - POPUP_GAP - WINDOW_MARGIN);
  const above = Math.max(0, anchor.top - POPUP_GAP - WINDOW_MARGIN);
  const up = need > below && above > below;
  const room = up ? above : below;
  const width = Math.max(0, Math.min(req.width, view.width - 2 * WINDOW_MARGIN));
  const start = req.align === 'end' ? anchor.right - width : anchor.left;
  const left = Math.max(WINDOW_MARGIN, Math.min(start, view.width - WINDOW_MARGIN - width));
  const maxHeight = Math.min(cap, room);
  return up
    ? { left, width, bottom: view.height - anchor.top + POPUP_GAP, maxHeight, up }
    : { left, width, top: anchor.bottom + POPUP_GAP, maxHeight, up };
}
