// First, so that the editor's modules find idle callbacks when they load.
import './idleCallback';
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags as t } from '@lezer/highlight';

import { cssSize, type CssSize } from './cssSize';

export type MarkdownEditorVariant = 'default' | 'inline';

// The editor's size: a fixed height, or a minimum and maximum between which it grows with its
// text; past the maximum the text scrolls.
export function sizeTheme(height?: CssSize, minHeight?: CssSize, maxHeight?: CssSize): Extension {
  const editor: Record<string, string> = {};
  const h = cssSize(height);
  if (h) {
    editor.height = h;
    // An editor of a fixed size is laid out and painted on its own: typing in it does not lay
    // out or paint the page around it again.
    editor.contain = 'strict';
  }
  const min = cssSize(minHeight);
  if (min) editor.minHeight = min;
  const max = cssSize(maxHeight);
  if (max) editor.maxHeight = max;
  return EditorView.theme({
    // The editor's own element only: the theme's class is also given to the box that holds its
    // tooltips in the page's tooltip overlay, an empty box that a strict containment would turn
    // into a clip of no size around them (the tooltips would be neither seen nor reached).
    '&.cm-editor': editor,
    '.cm-scroller': { overflow: 'auto', minHeight: min ?? 'auto' },
  });
}

const MONO = 'ui-monospace, SFMono-Regular, Menlo, monospace';

const markdownHighlight = HighlightStyle.define([
  // The size of a heading is its line's (see markdownLines); the words only carry the weight.
  { tag: [t.heading1, t.heading2], fontWeight: '700' },
  { tag: [t.heading3, t.heading4, t.heading5, t.heading6], fontWeight: '600' },
  { tag: t.strong, fontWeight: '700' },
  { tag: t.emphasis, fontStyle: 'italic' },
  { tag: t.strikethrough, textDecoration: 'line-through' },
  { tag: t.link, color: '#2563eb', textDecoration: 'underline' },
  { tag: t.url, color: '#2563eb' },
  { tag: t.monospace, fontFamily: MONO, color: '#9d174d' },
  { tag: t.quote, color: '#475569', fontStyle: 'italic' },
  { tag: [t.processingInstruction, t.meta, t.contentSeparator], color: '#94a3b8' },
  { tag: t.list, color: '#0f766e' },
  { tag: t.keyword, color: '#7c3aed' },
  { tag: [t.string, t.special(t.string)], color: '#047857' },
  { tag: t.comment, color: '#64748b', fontStyle: 'italic' },
  { tag: [t.number, t.bool, t.atom], color: '#b45309' },
  { tag: [t.typeName, t.className], color: '#0369a1' },
  { tag: t.invalid, color: '#dc2626' },
]);

// Every kind of line has a line height of whole pixels (and one font on the line), so that the
// height of a line does not change by fractions of a pixel as it is typed in or measured again.
const base = EditorView.theme({
  '&': { fontSize: '14px', color: '#1e293b', backgroundColor: 'transparent' },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { lineHeight: '20px' },
  '.cm-content': {
    fontFamily: 'ui-sans-serif, system-ui, -apple-system, "Segoe UI", sans-serif',
    padding: '8px 0',
    caretColor: '#0f172a',
  },
  '.cm-line': { padding: '0 12px' },
  '.cm-mv-h1': { fontSize: '18px', lineHeight: '26px' },
  '.cm-mv-h2': { fontSize: '16px', lineHeight: '24px' },
  '.cm-mv-h3': { fontSize: '15px', lineHeight: '22px' },
  '.cm-mv-code': { fontFamily: MONO },
  '.cm-gutters': { backgroundColor: 'transparent', border: 'none', color: '#94a3b8' },
  '.cm-activeLineGutter': { backgroundColor: 'transparent', color: '#475569' },
  '.cm-placeholder': { color: '#64748b' },
  '.cm-tooltip': { zIndex: '1000' },
});

// Reading style: larger, airier text for reports that are read more than written.
const reading = EditorView.theme({
  '&': { fontSize: '15px' },
  '.cm-scroller': { lineHeight: '26px' },
  '.cm-content': { padding: '16px 0', maxWidth: '860px' },
  '.cm-line': { padding: '0 24px' },
  '.cm-mv-h1': { fontSize: '20px', lineHeight: '32px' },
  '.cm-mv-h2': { fontSize: '17px', lineHeight: '28px' },
  '.cm-mv-h3': { fontSize: '16px', lineHeight: '26px' },
});

// Of two themes the one listed first wins, so the reading style comes before the base it changes.
export function markdownLook(isReading: boolean): Extension {
  return [isReading ? reading : [], base, syntaxHighlighting(markdownHighlight)];
}
