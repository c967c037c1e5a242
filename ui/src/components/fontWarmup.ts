import { EditorState, type Extension } from '@codemirror/state';
import { EditorView, lineNumbers } from '@codemirror/view';
import { foldGutter } from '@codemirror/language';
import { hiddenHost } from './hiddenHost';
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

let warmed = false;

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
