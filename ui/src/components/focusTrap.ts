// Keyboard focus helpers of the page's modal dialogs.

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[contenteditable="true"]',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !el.hasAttribute('disabled') && el.getAttribute('aria-hidden') !== 'true',
  );
}

// The Tab key, with or without Shift. The desktop window's web view gives Shift+Tab the key
// "Unidentified" (the key sends a key symbol of its own there); its `code` is still "Tab".
export function isTabKey(event: Pick<KeyboardEvent, 'key' | 'code'>): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

// Keeps Tab and Shift+Tab inside `root`: from the last element Tab goes to the first and back.
export function trapTab(event: KeyboardEvent, root: HTMLElement): void {
  if (!isTabKey(event)) return;
  const items = focusableIn(root);
  if (items.length === 0) {
    event.preventDefault();
    root.focus();
    return;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const active = document.activeElement;
  const inside = active instanceof Node && root.contains(active);
  if (event.shiftKey) {
    if (!inside || active === first || active === root) {
      event.preventDefault();
      last.focus();
    }
  } else if (!inside || active === last) {
    event.preventDefault();
    first.focus();
  }
}

// Open modal dialogs, innermost last: only the innermost one answers Escape and traps Tab.
const openDialogs: symbol[] = [];

export function pushDialog(id: symbol): void {
  openDialogs.push(id);
}

export function popDialog(id: symbol): void {
  const i = openDialogs.lastIndexOf(id);
  if (i >= 0) openDialogs.splice(i, 1);
}

export function isTopDialog(id: symbol): boolean {
  return openDialogs[openDialogs.length - 1] === id;
}
