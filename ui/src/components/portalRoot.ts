// The fixed overlay in which editor tooltips are placed, so that they never grow the document.
export const PORTAL_ROOT_ID = 'cm-portal-root';

export function ensurePortalRoot(): HTMLElement {
  const existing = document.getElementById(PORTAL_ROOT_ID);
  if (existing) return existing;
  const el = document.createElement('div');
  el.id = PORTAL_ROOT_ID;
  // The page style sheet styles the overlay too; these keep it out of the flow without it.
  el.style.position = 'fixed';
  el.style.top = '0';
  el.style.left = '0';
  el.style.width = '0';
  el.style.height = '0';
  el.style.zIndex = '500';
  document.body.appendChild(el);
  return el;
}
