// First, so that the warm-up finds idle callbacks in web views that lack them.
import './idleCallback';
import { afterStart } from '../shell';
import { hiddenHost } from './hiddenHost';

// The page's own text styles that a view shows first when a report or a dialog opens: badges,
// buttons, headers and code-like labels of the type scale the views use.
const PAGE_TEXT_STYLES = [
  'text-[10px] font-medium',
  'text-[11px]',
  'text-[11px] font-medium',
  'text-xs',
  'text-xs font-medium',
  'text-xs font-semibold',
  'text-sm',
  'text-sm font-medium',
  'text-sm font-semibold',
  'text-base font-semibold',
  'font-mono text-[11px]',
  'font-mono text-xs',
];

let pageWarmed = false;

// The web view finds a font (a family at a size and weight) the first time a text is laid out
// in it. Once the page is idle after start, each of the page's text styles is laid out once in a
// hidden box, a few to an idle slice, so that the first view opened finds its fonts ready.
export function warmPageFonts(): void {
  if (pageWarmed || typeof window === 'undefined' || typeof document === 'undefined') return;
  pageWarmed = true;
  const pending = [...PAGE_TEXT_STYLES];
  const host = hiddenHost();
  const step = (deadline: IdleDeadline) => {
    while (pending.length > 0 && (deadline.didTimeout || deadline.timeRemaining() > 0)) {
      const line = document.createElement('div');
      line.className = pending.shift() ?? '';
      line.textContent = 'Report 2026-07-25 Aa';
      host.appendChild(line);
      void line.offsetWidth;
      if (deadline.didTimeout) break;
    }
    if (pending.length > 0) window.requestIdleCallback(step, { timeout: 2000 });
    else host.remove();
  };
  // Not before the first rows are painted: the start itself keeps the page busy.
  void afterStart().then(() => window.requestIdleCallback(step, { timeout: 2000 }));
}
