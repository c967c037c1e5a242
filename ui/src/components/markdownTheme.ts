// First, so that the editor's modules find idle callbacks when they load.
import './idleCallback';
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags as t } from '@lezer/highlight';

export type MarkdownEditorVariant = 'default' | 'inline';

export type CssSize = number | string;

export function cssSize(v: CssSize | undefined): string | undefined {
  if (v === undefined) return undefined;
  return typeof v === 'number' ? `${v}px` : v;
}

// The editor's size: a fixed height, or a minimum and maximum between which it grows with its
// text; past the maximum the text scrolls.
export function sizeTheme(height?: CssSize, minHeight?: CssSize, maxHeight?: CssSize): Extension {
  const editor: Record<string, string> = {};
  const h = cssSize(height);
  if (h) editor.height = h;
  const min = cssSize(minHeight);
  if (min) editor.minHeight = min;
  const max = cssSize(maxHeight);
  if (max) editor.maxHeight = max;
  return EditorView.theme({
    '&': editor,
    '.cm-scroller': { overflow: 'auto', minHeight: min ?? 'auto' },
  });
}

const markdownHighlight = HighlightStyle.define([
  { tag: t.heading1, fontWeight: '700', fontSize: '1.3em' },
  { tag: t.heading2, fontWeight: '700', fontSize: '1.15em' },
  { tag: t.heading3, fontWeight: '600', fontSize: '1.05em' },
  { tag: [t.heading4, t.heading5, t.heading6], fontWeight: '600' },
  { tag: t.strong, fontWeight: '700' },
  { tag: t.emphasis, fontStyle: 'italic' },
  { tag: t.strikethrough, textDecoration: 'line-through' },
  { tag: t.link, color: '#2563eb', textDecoration: 'underline' },
  { tag: t.url, color: '#2563eb' },
  { tag: t.monospace, fontFamily: 'ui-monospace, SFMono-Regular, Menlo, monospace', color: '#9d174d' },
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

const base = EditorView.theme({
  '&': { fontSize: '14px', color: '#1e293b', backgroundColor: 'transparent' },
  '&.cm-focused': { outline: 'none' },
  '.cm-content': {
    fontFamily: 'ui-sans-serif, system-ui, -apple-system, "Segoe UI", sans-serif',
    padding: '8px 0',
    caretColor: '#0f172a',
  },
  '.cm-line': { padding: '0 12px' },
  '.cm-gutters': { backgroundColor: 'transparent', border: 'none', color: '#94a3b8' },
  '.cm-activeLineGutter': { backgroundColor: 'transparent', color: '#475569' },
  '.cm-placeholder': { color: '#94a3b8' },
  '.cm-tooltip': { zIndex: '1000' },
});

// Reading style: larger, airier text for reports that are read more than written.
const reading = EditorView.theme({
  '&': { fontSize: '15px' },
  '.cm-content': { lineHeight: '1.7', padding: '16px 0', maxWidth: '860px' },
  '.cm-line': { padding: '0 24px' },
});

export function markdownLook(isReading: boolean): Extension {
  return [base, syntaxHighlighting(markdownHighlight), isReading ? reading : []];
}
