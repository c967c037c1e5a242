import { EditorState, type Extension } from '@codemirror/state';
import { EditorView, lineNumbers } from '@codemirror/view';
import { foldGutter } from '@codemirror/language';
import { afterStart } from '../shell';
import { markdownLook } from './markdownTheme';

// One line of every kind the editor styles: headings of each level, strong, emphasis, inline and
// fenced code, a link, a list, a quote and a table.
const SAMPLE = [
  '# Heading 1',
  '## Heading 2',
  '### Heading 3',
  '#### Heading 4',
  'Text with **strong**, *emphasis*, `code` and a [link](https://example.org).',
  '- A list item',
  '> A quote',
  '| A | B |',
  '| --- | --- |',
  '| 1 | 2 |',
  '```text',
  'fenced code',
  '```',
].join('\n');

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

// A hidden box out of view, laid out but never seen or reached by the pointer.
function hiddenHost(): HTMLDivElement {
  const host = document.createElement('div');
  host.setAttribute('aria-hidden', 'true');
  host.style.cssText =
    'position:fixed;left:-10000px;top:0;width:600px;height:800px;visibility:hidden;pointer-events:none;contain:strict';
  document.body.appendChild(host);
  return host;
}

let warmed = false;
let pageWarmed = false;

// The web view finds a font (a family at a size and weight) the first time a text is laid out
// in it, which for the first report opened can hold its first frame up by tens of milliseconds.
// Once the page is idle after start, hidden editors in both looks with one line of each kind are
// laid out and removed again, so that the first report opened finds its fonts ready.
export function warmEditorFonts(language: () => Extension): void {
  if (warmed || typeof window === 'undefined' || typeof document === 'undefined') return;
  warmed = true;
  window.requestIdleCallback(
    () => {
      const host = hiddenHost();
      const support = language();
      const views = [true, false].map(
        (reading) =>
          new EditorView({
            state: EditorState.create({
              doc: SAMPLE,
              extensions: [support, markdownLook(reading), lineNumbers(), foldGutter()],
            }),
            parent: host,
          }),
      );
      // Reading a size lays the editors out now, which is what finds the fonts.
      void host.getBoundingClientRect();
      for (const view of views) void view.contentDOM.offsetHeight;
      requestAnimationFrame(() => {
        for (const view of views) view.destroy();
        host.remove();
      });
    },
    { timeout: 2000 },
  );
}

// The same for the page's text styles: each style is laid out once, a few to an idle slice.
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
