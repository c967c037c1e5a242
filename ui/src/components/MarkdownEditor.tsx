import { Suspense, lazy } from 'react';
import { cn } from '../foundation/cn';
import { afterStart } from '../shell';
import type { MarkdownEditorProps } from './markdownEditorProps';
import { cssSize } from './markdownTheme';

const MarkdownEditorView = lazy(() =>
  afterStart()
    .then(() => import('./MarkdownEditorView'))
    .then((m) => ({ default: m.MarkdownEditorView })),
);

// The page's Markdown editor. The editor code is loaded when the first editor is shown, so that
// views without an editor start without it, and not before the start's first rows are painted.
export function MarkdownEditor(props: MarkdownEditorProps) {
  const fallback = (
    <div
      aria-busy="true"
      className={cn(
        props.variant === 'inline' ? '' : 'rounded-md border border-slate-300 bg-white',
        'whitespace-pre-wrap px-3 py-2 text-sm text-slate-400',
        props.className,
      )}
      style={{
        height: cssSize(props.height),
        minHeight: cssSize(props.minHeight),
        maxHeight: cssSize(props.maxHeight),
        overflow: 'hidden',
      }}
    >
      {props.value === '' ? props.placeholder : ''}
    </div>
  );
  return (
    <Suspense fallback={fallback}>
      <MarkdownEditorView {...props} />
    </Suspense>
  );
}
