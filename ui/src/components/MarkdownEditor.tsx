import { Suspense, useState } from 'react';
import { cn } from '../foundation/cn';
import { markdownEditorView } from './editorViews';
import type { MarkdownEditorProps } from './markdownEditorProps';
import { cssSize } from './cssSize';

// The page's Markdown editor. The editor code is loaded when the first editor is shown, so that
// views without an editor start without it.
export function MarkdownEditor(props: MarkdownEditorProps) {
  // An editor shown after the code is in renders it at once; the choice holds for its life.
  const [ready] = useState(markdownEditorView.isLoaded);
  const fallback = (
    <div
      aria-busy="true"
      className={cn(
        props.variant === 'inline' ? '' : 'rounded-md border border-slate-300 bg-white',
        'whitespace-pre-wrap px-3 py-2 text-sm text-slate-500',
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
  if (ready) return <markdownEditorView.Ready {...props} />;
  return (
    <Suspense fallback={fallback}>
      <markdownEditorView.Lazy {...props} />
    </Suspense>
  );
}
