// A drop position from the shell (device pixels) as page coordinates.

export interface DropPosition {
  x: number;
  y: number;
}

export function devicePixelRatioOrOne(): number {
  const r = typeof window === 'undefined' ? 1 : window.devicePixelRatio;
  return Number.isFinite(r) && r > 0 ? r : 1;
}

export function toPagePoint(position: DropPosition): DropPosition {
  const r = devicePixelRatioOrOne();
  return { x: position.x / r, y: position.y / r };
}

// The id of the health-journal entry (attribute "data-tracking-entry" of the element under the
// point or its nearest ancestor that has one) under a drop position, or null.
export function trackingEntryAtPoint(position: DropPosition): string | null {
  const p = toPagePoint(position);
  const hit = document.elementFromPoint(p.x, p.y);
  const entry = hit?.closest('[data-tracking-entry]');
  return entry?.getAttribute('data-tracking-entry') ?? null;
}

// The same lookup under the name the journal uses.
export const entryIdAtDropPoint = trackingEntryAtPoint;

export function pointInElement(position: DropPosition, el: Element): boolean {
  const p = toPagePoint(position);
  const r = el.getBoundingClientRect();
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
